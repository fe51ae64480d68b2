// Drawing a layout: one renderer for the preview page and the printer page.
// What differs between the two (zoom, margins, the title, which check cells
// draw an item, how a zero amount shows) is in RenderParams, never in a
// second copy of the drawing.
#pragma once

#include "printing/LayoutModel.h"
#include "printing/ModulePrnter.h"
#include "platform/picture.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QPainter;
namespace grid {
class GridModel;
}

namespace LayoutRender {

// The title box (mm) and its character height.
constexpr double kTitleX = 70, kTitleY = 13, kTitleW = 40, kTitleH = 8;

// Which check cells draw an item.
enum class CheckRule {
  Preview,  // drawn unless the cell is empty or "False"
  Paper,    // drawn only when the cell is "True"
};
// How NumData shows a value.
enum class ZeroRule {
  Preview,  // digit cells with "###,###,##0" (a zero shows as 0); other values as text
  Paper,    // digit cells with "###,###,###" (a zero prints nothing); a text "0" prints nothing
};

struct RenderParams {
  double zoom = 1.0;
  // Shift of every item and of the title, mm (the printer's margins).
  double marginTop = 0, marginLeft = 0;
  bool drawTitle = true;
  CheckRule check = CheckRule::Preview;
  ZeroRule zero = ZeroRule::Preview;
  // The printable area's right edge in the items' own mm (before the
  // margins shift them); 0 for none. A text without a width of its own
  // that has no item to its right is fitted up to it.
  double rightEdge = 0;

  // The preview: zoom, title always, no margins, preview rules.
  static RenderParams preview(double zoom);
  // The paper: zoom 1, the margins, the title unless switched off, paper
  // rules.
  static RenderParams paper(double marginTop, double marginLeft, bool title);
};

// What a page shows.
struct PageSource {
  const LayoutModel::Layout* items = nullptr;  // the designer rows
  const grid::GridModel* data = nullptr;       // the print data; data row `dataRow`
  int dataRow = 1;
  const LayoutModel::UserItems* user = nullptr;  // the company items
  QString title;
};

// An item that cannot be drawn: a cell beyond its range, a picture file
// that cannot be read. Drawing stops at it. what() is the reason in
// Japanese (UTF-8); drawPage puts the item's designer row before it.
// `picture` names the picture file that could not be read, if that was it.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  RenderError(const std::string& what, QString picturePath)
      : std::runtime_error(what), picture(std::move(picturePath)) {}
  QString picture;
};

// The numbers of one layout row as drawing reads them (leading-number
// reading; kind and Arreng 16-bit, item 32-bit, rounded halves to even).
struct ItemGeometry {
  double top = 0, left = 0, height = 0, width = 0;
  int16_t kind = 0;
  int32_t item = 0;
  int16_t arreng = 0;
};
// The position and size alone (上, 左, 高さ, 幅): what decides whether the
// row is drawn at all. Kind, item and Arreng stay 0.
ItemGeometry readPlacement(const LayoutModel::LayoutItem& row);
// Adds the kind, the item number and Arreng of the row. Throws RenderError
// when a number is beyond its range.
void readKind(const LayoutModel::LayoutItem& row, ItemGeometry& g);
// Both of the above.
ItemGeometry readItem(const LayoutModel::LayoutItem& row);
// Whether the row is drawn at all under the check rule (positions > 0,
// sizes >= 0, the check cell). Needs only the placement: a row that is not
// drawn never has its kind, item or Arreng read, so a value out of range
// there is no error.
bool isDrawn(const LayoutModel::LayoutItem& row, const ItemGeometry& g, CheckRule rule);

// The text a NumData item draws for a value and how: digit cells (true) or
// plain text. An empty text draws nothing.
struct NumText {
  QString text;
  bool cells = false;
};
NumText numDataText(const QString& value, int16_t arreng, ZeroRule rule);

// The space (mm) kept between a fitted text and the next item on its line.
constexpr double kTextGap = 1.0;
// The room (mm) a text of the row `index` is fitted into: its own width
// when it has one; else up to the nearest drawn item to its right whose
// height overlaps its own (an item on its line), or the right side of a box
// the text starts in, less kTextGap; else up to the right edge; 0 when
// there is none of these. `placed` holds every drawn row's placement
// (readPlacement), `drawn` whether the row is drawn. `whole` (when given)
// receives the room without the gap: a text that fits into it is drawn as
// it is, touching the next item; only a longer one is fitted, and keeps the
// gap.
double textRoom(const std::vector<ItemGeometry>& placed, const std::vector<bool>& drawn, size_t index,
                double rightEdge, double* whole = nullptr);

// Draws the title (when asked) and every row in grid order on a painter
// whose unit is one twip, at the params' zoom and margins. A text (a fixed
// text, a company item, a data item, an amount not in digit cells) never
// leaves its place: it is fitted into textRoom (puf_PrintText); the title
// and digit cells are drawn as they are. Throws RenderError at the first
// row that cannot be drawn; what was drawn stays.
void drawPage(QPainter& p, const PageSource& src, const RenderParams& params);

// The preview page: the page drawn on a painter (twips), any error shown as
// "エラーが発生しました！" / "数値・コマンドを確認してください！！" (exclamation),
// with a third line "画像ファイル「<name>」を読めません。" when a picture file
// could not be read, and the drawing stopped there. False after an error.
bool pf_PreviewDraw(QPainter& p, const PageSource& src, double zoom);

// The paper modes of the preview: 0 B5 portrait, 1 B5 landscape, 2 A4
// portrait, 3 A4 landscape. Sets the paper on the current printer (the paper
// message when refused; any other mode sets no paper) and returns the
// preview page size in screen twips (page twips * zoom).
ModulePrnter::PreviewSize pf_YoushiSet(int16_t mode, double zoom);

// The preview page as an image: white, (page * zoom) twips at 15 twips to
// the pixel, the page drawn with the preview rules. Errors as pf_PreviewDraw.
QImage previewImage(const PageSource& src, double zoom, const ModulePrnter::PreviewSize& pageTwips);

// A picture item's file: only an existing regular file by its exact name,
// read by its content, at most kMaxPictureBytes (any picture the program
// stores fits), within the decode limit. NoPicture for an empty
// name, a missing or non-regular file, an empty file or a picture of zero
// size; Unreadable (an error of the drawing) for a file that is too large
// or holds no picture we can read.
constexpr qint64 kMaxPictureBytes = picture::kMaxPictureFileBytes;
struct LayoutPicture {
  enum class State { NoPicture, Picture, Unreadable } state = State::NoPicture;
  QImage image;
};
LayoutPicture loadLayoutPicture(const QString& path);

}  // namespace LayoutRender
