/*
 * Draws the items of a layout onto a painter, both for the designer's preview and for paper.
 * RenderParams chooses the rules: preview lets any check cell but empty or "False" through and
 * keeps zeros, while paper needs "True" and drops zeros. Rows are read with the vb conversions,
 * and a conversion error becomes a RenderError naming the column. drawPage first reads every row
 * to learn where the drawn items stand, so that textRoom can tell how far each text may run. It
 * then draws the rows in order and puts the designer row number in front of any error.
 * pf_PreviewDraw shows errors as a message, and previewImage renders a preview into an image.
 */
#include "printing/LayoutRender.h"

#include "core/ModulePic.h"
#include "platform/grid.h"
#include "platform/msgbox.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace LayoutRender {

using LayoutModel::LayoutItem;
using ModulePrnter::PrnRect;

RenderParams RenderParams::preview(double zoom) {
  RenderParams p;
  p.zoom = zoom;
  return p;
}

RenderParams RenderParams::paper(double marginTop, double marginLeft, bool title) {
  RenderParams p;
  p.zoom = 1.0;
  p.marginTop = marginTop;
  p.marginLeft = marginLeft;
  p.drawTitle = title;
  p.check = CheckRule::Paper;
  p.zero = ZeroRule::Paper;
  return p;
}

namespace {

// Paper draws a row only for exactly "True". Preview draws one for any text but empty or "False",
// so "1" or "true" shows in the preview yet is not printed.
bool checkAllows(const QString& cell, CheckRule rule) {
  if (rule == CheckRule::Paper) return cell == QLatin1String("True");
  return !cell.isEmpty() && cell != QLatin1String("False");
}

// Runs f; a conversion error becomes a RenderError saying what could not
// be drawn (the message reaches the user when printing stops).
template <class F>
auto converted(const char* what, F&& f) {
  try {
    return f();
  } catch (const vb::Error&) {
    throw RenderError(what);
  }
}

std::string u8(const QString& s) { return s.toStdString(); }

// Named by the file's name: a whole path would crowd the message.
QString pictureMessage(const QString& path) {
  return QStringLiteral("画像ファイル「%1」を読めません。").arg(QFileInfo(path).fileName());
}

}  // namespace

ItemGeometry readPlacement(const LayoutItem& row) {
  using namespace LayoutModel;
  ItemGeometry g;
  g.top = converted("「上」の値が範囲外です。", [&] { return vb::Val(row.cell(kColTop)); });
  g.left = converted("「左」の値が範囲外です。", [&] { return vb::Val(row.cell(kColLeft)); });
  g.height = converted("「高さ」の値が範囲外です。", [&] { return vb::Val(row.cell(kColHeight)); });
  g.width = converted("「幅」の値が範囲外です。", [&] { return vb::Val(row.cell(kColWidth)); });
  return g;
}

void readKind(const LayoutItem& row, ItemGeometry& g) {
  using namespace LayoutModel;
  // CInt and CLng overflow on values beyond their integer ranges, and that vb::Error is reported
  // as the column's value being out of range.
  g.kind = converted("「コマンド」の値が範囲外です。", [&] { return vb::CInt(vb::Val(row.cell(kColKind))); });
  g.item =
      converted("「データ項目」の値が範囲外です。", [&] { return vb::CLng(vb::Val(row.cell(kColItem))); });
  g.arreng =
      converted("「Arreng」の値が範囲外です。", [&] { return vb::CInt(vb::Val(row.cell(kColArreng))); });
}

ItemGeometry readItem(const LayoutItem& row) {
  ItemGeometry g = readPlacement(row);
  readKind(row, g);
  return g;
}

// These are the same bounds saveItems uses to keep a row (上 > 0, 左 > 0, 高 >= 0, 幅 >= 0), so a row
// that was skipped at saving is not drawn either.
bool isDrawn(const LayoutItem& row, const ItemGeometry& g, CheckRule rule) {
  return checkAllows(row.cell(LayoutModel::kColCheck), rule) && g.top > 0 && g.left > 0 && g.height >= 0 &&
         g.width >= 0;
}

// A numeric value with Arreng 1 or more is formatted with thousands separators for the digit
// cells, so "1234567" gives "1,234,567". The preview format keeps a final 0 digit, while the paper
// format has none and is trimmed. Outside digit cells, paper turns a plain "0" into empty text.
NumText numDataText(const QString& value, int16_t arreng, ZeroRule rule) {
  const bool numeric = vb::IsNumeric(value);
  if (numeric && arreng >= 1) {
    if (rule == ZeroRule::Preview)
      return {vb::Format(vb::Variant(value), QStringLiteral("###,###,##0")), true};
    return {vb::Trim(vb::Format(vb::Variant(value), QStringLiteral("###,###,###"))), true};
  }
  if (rule == ZeroRule::Paper && value == QLatin1String("0")) return {QString(), false};
  return {value, false};
}

LayoutPicture loadLayoutPicture(const QString& path) {
  LayoutPicture pic;
  // An empty path, a missing file or one of size 0 comes back unchanged and is not an error. An
  // unopenable, oversized or undecodable file is Unreadable.
  if (path.isEmpty()) return pic;
  const QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile()) return pic;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    pic.state = LayoutPicture::State::Unreadable;
    return pic;
  }
  const qint64 size = f.size();
  if (size == 0) return pic;
  if (size > kMaxPictureBytes) {
    pic.state = LayoutPicture::State::Unreadable;
    return pic;
  }
  QImage img = picture::read(&f);
  if (img.isNull()) {
    pic.state = LayoutPicture::State::Unreadable;
    return pic;
  }
  if (img.width() <= 0 || img.height() <= 0) return pic;
  pic.state = LayoutPicture::State::Picture;
  pic.image = std::move(img);
  return pic;
}

namespace {

// Without a data grid every item reads as empty. A column or data row outside the grid is a
// RenderError naming the item.
QString dataCell(const PageSource& src, int32_t n) {
  if (!src.data) return {};
  if (n < 0 || n >= src.data->cols() || src.dataRow < 0 || src.dataRow >= src.data->rows())
    throw RenderError(u8(QStringLiteral("データ項目 %1 は印刷データにありません。").arg(n)));
  return src.data->text(src.dataRow, n);
}

// The room of a text: fitted into `fitted` when longer than `whole` (mm).
struct Room {
  double fitted = 0, whole = 0;
};

void drawItem(QPainter& p, const PageSource& src, const RenderParams& prm, const ItemGeometry& g,
              const Room& room) {
  using namespace LayoutModel;
  // Positions are in mm with both margins added. Text functions get the zoom to apply themselves,
  // while lines and pictures are given already-zoomed coordinates.
  const double z = prm.zoom;
  const double left = g.left + prm.marginLeft;
  const double top = g.top + prm.marginTop;
  const PrnRect text{left, top, g.width, g.height};
  switch (g.kind) {
    case kTitle:
      break;  // drawn by the caller, which has the row's text
    case kNumData: {
      if (g.item < 1) return;
      const NumText t = numDataText(dataCell(src, g.item), g.arreng, prm.zero);
      if (t.cells)
        ModulePrnter::puf_PrintKeta(p, text, t.text, z, 1, 10);
      else if (!t.text.isEmpty() || prm.zero == ZeroRule::Preview)
        ModulePrnter::puf_PrintText(p, text, t.text, z, room.fitted, room.whole);
      return;
    }
    case kLine:
    case kBox: {
      const PrnRect line{left * z, top * z, left * z + g.width * z, top * z + g.height * z};
      ModulePrnter::puf_DrawLine(p, line, 0, g.kind == kLine ? 0 : 1);
      return;
    }
    case kUserItem: {
      if (g.item < 1) return;
      // User items run from 1 to kUserItems. An item of 0 or less draws nothing, and one above the
      // range, or no user items at all, is an error.
      if (!src.user || g.item > kUserItems)
        throw RenderError(u8(QStringLiteral("ユーザー項目 %1 はありません。").arg(g.item)));
      ModulePrnter::puf_PrintText(p, text, (*src.user)[static_cast<size_t>(g.item)], z, room.fitted,
                                  room.whole);
      return;
    }
    case kData:
      if (g.item < 1) return;
      ModulePrnter::puf_PrintText(p, text, dataCell(src, g.item), z, room.fitted, room.whole);
      return;
    case kPic: {
      const QString path = vb::Trim(dataCell(src, g.item));
      if (path.isEmpty()) return;
      const LayoutPicture pic = loadLayoutPicture(path);
      if (pic.state == LayoutPicture::State::NoPicture) return;
      if (pic.state == LayoutPicture::State::Unreadable) throw RenderError(u8(pictureMessage(path)), path);
      // The picture box is the item's zoomed mm in twips. The image's own size is given in twips
      // too, at twips::kPerPixel per pixel, for paintPicFit to fit it into the box.
      const ModulePic::PicBox box{ModulePrnter::puf_MmToTwip(left * z), ModulePrnter::puf_MmToTwip(top * z),
                                  ModulePrnter::puf_MmToTwip(g.width * z),
                                  ModulePrnter::puf_MmToTwip(g.height * z)};
      ModulePic::paintPicFit(box, pic.image, pic.image.width() * twips::kPerPixel,
                             pic.image.height() * twips::kPerPixel, p);
      return;
    }
    default:
      return;
  }
}

}  // namespace

// A text with a width of its own gets exactly that width and no gap. Otherwise its room ends at
// the nearest drawn item to its right whose height range overlaps the text's, or at the right side
// of a box the text starts in. With neither, the room runs to rightEdge, and it is 0 when
// rightEdge is not positive. For example, a text at left 20 with a drawn item at left 80 on its
// line gets whole 60 and fitted 60 − kTextGap.
double textRoom(const std::vector<ItemGeometry>& placed, const std::vector<bool>& drawn, size_t index,
                double rightEdge, double* whole) {
  const ItemGeometry& t = placed[index];
  const auto result = [whole](double wholeRoom, double gap) {
    if (whole) *whole = wholeRoom;
    return std::max(0.0, wholeRoom - gap);
  };
  if (t.width > 0) return result(t.width, 0);
  double room = 0;
  bool found = false;
  for (size_t j = 0; j < placed.size(); ++j) {
    if (j == index || !drawn[j]) continue;
    const ItemGeometry& o = placed[j];
    // A box the text starts in holds it up to the box's right side.
    const bool around = o.kind == LayoutModel::kBox && o.left <= t.left && t.left < o.left + o.width;
    // Items starting at or to the left of the text are ignored, except a box that encloses the
    // text's start.
    if (o.left <= t.left && !around) continue;
    // On the text's line: the two heights overlap (a line of no height
    // runs through the text).
    if (!(o.top < t.top + t.height && t.top < o.top + o.height)) continue;
    const double limit = (around ? o.left + o.width : o.left) - t.left;
    if (!found || limit < room) room = limit;
    found = true;
  }
  // A little space stays before the next item, so that a fitted text and
  // the item read apart.
  if (found) return result(room, kTextGap);
  return result(rightEdge > 0 ? std::max(0.0, rightEdge - t.left) : 0, 0);
}

void drawPage(QPainter& p, const PageSource& src, const RenderParams& prm) {
  if (prm.drawTitle) {
    // The title box is fixed in mm, shifted only by the margins.
    const PrnRect box{kTitleX + prm.marginLeft, kTitleY + prm.marginTop, kTitleW, kTitleH};
    converted("表題を描画できません。", [&] {
      ModulePrnter::puf_PrintText(p, box, src.title, prm.zoom);
      return 0;
    });
  }
  if (!src.items) return;
  // Where every drawn row stands, for the room of each text. A row whose
  // numbers do not read stops the drawing below, in its turn.
  std::vector<ItemGeometry> placed(src.items->size());
  std::vector<bool> drawn(src.items->size(), false);
  // A row whose numbers do not convert is just left undrawn here. The second pass reaches it in
  // its turn and reports it.
  for (size_t i = 0; i < src.items->size(); ++i) {
    const LayoutItem& row = (*src.items)[i];
    try {
      placed[i] = readItem(row);
      drawn[i] = isDrawn(row, placed[i], prm.check) && placed[i].kind >= LayoutModel::kTitle &&
                 placed[i].kind <= LayoutModel::kPic;
    } catch (const RenderError&) {
      drawn[i] = false;
    }
  }
  int gridRow = 0;  // the designer row of the item (row 1 is the first)
  for (const LayoutItem& row : *src.items) {
    // index is 0-based into placed and drawn, while gridRow becomes the 1-based designer row used
    // in the message.
    const size_t index = static_cast<size_t>(gridRow);
    ++gridRow;
    if (!checkAllows(row.cell(LayoutModel::kColCheck), prm.check)) continue;
    try {
      // The position first: a row that is not placed on the page is
      // skipped before its kind, item and Arreng are read.
      ItemGeometry g = readPlacement(row);
      if (!isDrawn(row, g, prm.check)) continue;
      readKind(row, g);
      Room room;
      room.fitted = textRoom(placed, drawn, index, prm.rightEdge, &room.whole);
      // A vb::Error raised while a text is being drawn is reported as a character height that is
      // too large.
      converted("文字の高さが大きすぎます。", [&] {
        if (g.kind == LayoutModel::kTitle) {
          const PrnRect r{g.left + prm.marginLeft, g.top + prm.marginTop, g.width, g.height};
          ModulePrnter::puf_PrintText(p, r, row.cell(LayoutModel::kColText), prm.zoom, room.fitted,
                                      room.whole);
        } else {
          drawItem(p, src, prm, g, room);
        }
        return 0;
      });
    } catch (const RenderError& e) {
      // The picture path is passed on so that pf_PreviewDraw can name the file.
      throw RenderError(
          u8(QStringLiteral("書式の %1 行目：").arg(gridRow) + QString::fromStdString(e.what())), e.picture);
    }
  }
}

bool pf_PreviewDraw(QPainter& p, const PageSource& src, double zoom) {
  try {
    // The preview page is the paper: texts fit up to the current printer's
    // printable edge, as on paper.
    RenderParams prm = RenderParams::preview(zoom);
    prm.rightEdge = ModulePrnter::printableRightMm(ModulePrnter::Printer());
    drawPage(p, src, prm);
    return true;
  } catch (const std::exception& e) {
    // Any exception ends the preview with this message. For an unreadable picture the file's name
    // is added, and false is returned.
    QString text = QStringLiteral("エラーが発生しました！\r\n数値・コマンドを確認してください！！");
    if (const auto* r = dynamic_cast<const RenderError*>(&e); r && !r->picture.isEmpty())
      text += QStringLiteral("\r\n") + pictureMessage(r->picture);
    ui::msgBox(text, ui::vbOKOnly + ui::vbExclamation);
    return false;
  }
}

ModulePrnter::PreviewSize pf_YoushiSet(int16_t mode, double zoom) {
  // Modes 0 to 3 are B5 portrait, B5 landscape, A4 portrait and A4 landscape. Any other mode
  // leaves the paper as it is.
  switch (mode) {
    case 0:
      ModulePrnter::puf_PaperB5(QStringLiteral("tate"));
      break;
    case 1:
      ModulePrnter::puf_PaperB5(QStringLiteral("yoko"));
      break;
    case 2:
      ModulePrnter::puf_PaperA4(QStringLiteral("tate"));
      break;
    case 3:
      ModulePrnter::puf_PaperA4(QStringLiteral("yoko"));
      break;
    default:
      break;
  }
  return ModulePrnter::puf_PreviewSize(zoom);
}

QImage previewImage(const PageSource& src, double zoom, const ModulePrnter::PreviewSize& page) {
  // The page size in twips is turned into pixels, rounded up and at least 1, and the painter is
  // scaled so that drawing happens in twips. After an error, the image still holds what was drawn
  // before it.
  const int w = std::max(1, static_cast<int>(std::ceil(page.width / twips::kPerPixel)));
  const int h = std::max(1, static_cast<int>(std::ceil(page.height / twips::kPerPixel)));
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(1.0 / twips::kPerPixel, 1.0 / twips::kPerPixel);
  pf_PreviewDraw(p, src, zoom);
  p.end();
  return img;
}

}  // namespace LayoutRender
