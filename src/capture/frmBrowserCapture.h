// The browser form's lot-page capture: fetches the page of the address box
// again outside the browser, cleans its text, finds the labelled cells and
// writes the lot's fields as text into the current-estimate record.
// The browser form calls fetchAndParse from its button "車輌情報取得可能" and
// from every capture; the procedures below work without any window.
#pragma once

#include "capture/HttpFetch.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

namespace frmBrowserCapture {

// A label found in the page: its position (from 1) and the label.
struct LabelPos {
  qsizetype position = 0;
  QString label;
};

// What a fetch gave: whether the page was read as a lot, and its text
// (empty after a failed fetch).
struct FetchResult {
  bool ok = false;
  QString RText;
};

// Fetches the address and parses the page into the record. The transfer
// runs off the window's thread behind the modal progress window
// (FetchProgress) over `over`; the parse runs here. The fetch fails when the
// transfer fails (no answer, a time-out, an address that is not http or
// https, "中止" in the progress window), when the server answers with a
// status other than 2xx, or when the page holds no lot (no "出品No" label: a
// login or error page).
// Then the record is reset, the message "車輌情報を取得できませんでした。"
// shown (exclamation, OK, under the program's title) and the result is not
// ok, with an empty RText; the capture goes on with an empty lot. When the
// HTTP library cannot start, "Not Seesstion Exit" is shown first; when the
// fetch raised an error (memory exhausted, the Shift-JIS conversion
// unavailable), the handler guard's message for "Command1_Click" is. The
// cookies are the browser's, sent to the hosts they belong to.
FetchResult fetchAndParse(const QString& url, const QList<HttpFetch::Cookie>& cookies = {},
                          QWidget* over = nullptr);

// The message of a failed fetch.
extern const QString kFetchFailedMessage;

// Everything after the fetch: cleans the page, positions the labels (in the
// text from the first "出品No" on, or in the whole text without it), resets
// the record and parses the cleaned page into it. True when the page holds
// the label "出品No" (a lot page).
bool parsePage(const QString& pageText);

// Cleans a page: NULs, double quotes, tabs, CR LF pairs and half-width
// blanks removed (a lone CR or LF stays, full-width blanks stay).
QString pf_HtmlCut(const QString& page);

// The labels that occur in the text and their first positions (List1), in
// page order.
std::vector<LabelPos> 項目位置Set(const QString& text);

// Reads List1 back into the label names kept for the parse (ItemName) and
// returns their count (ItemCount). With an empty List1 the count is 0 and
// the names stay as they were.
int16_t 項目順Set(const std::vector<LabelPos>& List1);

// The label names as the last 項目順Set left them, in page order.
const std::vector<QString>& ItemName();

// Parses the cleaned page into MitsumoriRec.見積: the meeting block, the
// venue block and the labelled cells of the first ItemCount names of
// ItemName. False when the parse ended early; the members set until then
// keep their values.
bool pf_車輌情報取得(const QString& page, int16_t ItemCount);

// Flattens the tags of a fragment: text before the first ">" is dropped,
// each run of tags becomes one "*" before the text that follows it.
QString pf_TagCut(const QString& s);

}  // namespace frmBrowserCapture
