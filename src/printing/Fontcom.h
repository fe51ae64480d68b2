// Fonts of controls and of the printer, and the font dialog. Layouts and
// settings name Windows fonts (ＭＳ 明朝, ＭＳ ゴシック, ...); those names are
// shown and printed in the IPA fonts that stand in for them.
#pragma once

#include <QString>

class QWidget;

namespace Fontcom {

// A font's name and size (points).
struct FontInfo {
  QString Name;
  double Size = 0;
};
// Used by the layout printer's font button.
extern FontInfo PrnFontCur;
extern FontInfo PrnFontNew;

// The font the printing surfaces start with.
inline const QString kDefaultFontName = QStringLiteral("ＭＳ 明朝");
constexpr double kDefaultFontSize = 10;

// Maps the Windows font names to the IPA fonts (QFont substitutions):
// ＭＳ 明朝 → IPAMincho, ＭＳ ゴシック → IPAGothic, ＭＳ Ｐ明朝 → IPAPMincho,
// ＭＳ Ｐゴシック → IPAPGothic, also under their half-width spellings. Safe to
// call more than once; the drawing helpers call it themselves.
void installFontSubstitutions();
// The IPA family that prints for a font name (the name itself when it is
// not a Windows name).
QString ipaFamilyFor(const QString& name);

// A widget's font, or the printer's (target nullptr: the printer's drawing
// font, ModulePrnter::drawFontName() and its size).
void puf_GetFont(const QWidget* target, FontInfo& info);
// Sets the name and then the size; an empty name or a size <= 0 keeps that
// part.
void puf_SetFont(QWidget* target, const FontInfo& info);

// The font dialog (through the seam), preloaded from the target's font;
// the chosen name and size go to the target. Mode 0, 1 and 2 (screen and
// printer, screen, printer fonts) show the same fonts here. True when a
// font was applied; Cancel changes nothing and returns false.
bool puf_FontDialog(QWidget* parent, QWidget* target, int16_t mode = 0);

}  // namespace Fontcom
