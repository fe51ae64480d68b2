#include "printing/PrintQueue.h"

#include "printing/PrintServer.h"

#include <cups/cups.h>

namespace PrintQueue {

namespace {

// The server's name of a printer: an instance ("queue/instance") prints on
// its queue.
QByteArray queueOf(const QString& printerName) {
  return printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// The cause of a refusal: ours for the refusals we know, else the server's
// own reason (in the language it was asked in), else its status word.
QString causeOf(ipp_status_t status, const QString& reason = {}) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return QStringLiteral("プリンターが印刷を受け付けていません。");
    case IPP_STATUS_ERROR_NOT_FOUND:
      return kNotFound;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return PrintServer::kNoConnection;
    default:
      return QStringLiteral("プリンターが印刷を受け付けませんでした。（%1）")
          .arg(reason.trimmed().isEmpty() ? QString::fromLocal8Bit(ippErrorString(status))
                                          : reason.trimmed());
  }
}

// What the server says of the queue: whether it is there and accepts jobs.
struct QueueState {
  ipp_status_t status = IPP_STATUS_OK;
  QString reason;  // the server's status-message
  bool accepting = true;
};

}  // namespace

std::optional<QString> refusal(const QString& printerName) {
  const QByteArray queue = queueOf(printerName);
  if (queue.isEmpty()) return kNotFound;
  // Our own question, with time-outs, off the window's thread.
  const auto reply = PrintServer::ask<QueueState>([queue] {
    PrintServer::Reply<QueueState> r;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = nullptr;
    r.reach = PrintServer::request(request, "/", &response);
    if (response) {
      r.value.status = ippGetStatusCode(response);
      if (ipp_attribute_t* m = ippFindAttribute(response, "status-message", IPP_TAG_TEXT))
        r.value.reason = QString::fromUtf8(ippGetString(m, 0, nullptr));
      if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        r.value.accepting = ippGetBoolean(a, 0) != 0;
      ippDelete(response);
    }
    return r;
  });
  switch (reply.reach) {
    case PrintServer::Reach::Answered:
      break;
    case PrintServer::Reach::Aborted:
      return QStringLiteral("印刷を中止しました。");
    case PrintServer::Reach::NoServer:
      return kNotFound;
    default:
      return PrintServer::problem(reply.reach);
  }
  if (reply.value.status > IPP_STATUS_OK_EVENTS_COMPLETE)
    return causeOf(reply.value.status, reply.value.reason);
  if (!reply.value.accepting) return causeOf(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
  return std::nullopt;
}

std::optional<QString> lastRequestRefusal() {
  const ipp_status_t status = cupsLastError();
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return std::nullopt;
  return causeOf(status, QString::fromUtf8(cupsLastErrorString()));
}

QString refusedMessage(const QString& printerName, const QString& cause) {
  return QStringLiteral("%1 に印刷できませんでした。\r\n%2").arg(printerName, cause);
}

}  // namespace PrintQueue
