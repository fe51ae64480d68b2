#include "printing/PrintQueue.h"

#include <cups/cups.h>

namespace PrintQueue {

namespace {

// The server's name of a printer: an instance ("queue/instance") prints on
// its queue.
QByteArray queueOf(const QString& printerName) {
  return printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

QString causeOf(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return QStringLiteral("プリンターが印刷を受け付けていません。");
    case IPP_STATUS_ERROR_NOT_FOUND:
      return QStringLiteral("プリンターが見つかりません。");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return QStringLiteral("プリントサーバーに接続できません。");
    default:
      return QStringLiteral("プリンターが印刷を受け付けませんでした。（%1）")
          .arg(QString::fromLocal8Bit(cupsLastErrorString()));
  }
}

}  // namespace

std::optional<QString> refusal(const QString& printerName) {
  const QByteArray queue = queueOf(printerName);
  if (queue.isEmpty()) return QStringLiteral("プリンターが見つかりません。");
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
  if (!dest) {
    const ipp_status_t status = cupsLastError();
    // A server that answered without an error simply has no such printer.
    return causeOf(status <= IPP_STATUS_OK_EVENTS_COMPLETE ? IPP_STATUS_ERROR_NOT_FOUND : status);
  }
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const bool refuses = accepting && (qstrcmp(accepting, "false") == 0 || qstrcmp(accepting, "0") == 0);
  cupsFreeDests(1, dest);
  if (refuses) return causeOf(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
  return std::nullopt;
}

std::optional<QString> lastRequestRefusal() {
  const ipp_status_t status = cupsLastError();
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return std::nullopt;
  return causeOf(status);
}

QString refusedMessage(const QString& printerName, const QString& cause) {
  return QStringLiteral("%1 に印刷できませんでした。\r\n%2").arg(printerName, cause);
}

}  // namespace PrintQueue
