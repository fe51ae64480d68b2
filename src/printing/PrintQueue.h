// The system's printers as the print server (CUPS) sees them: whether a
// printer can take a job now, whether the server took the job last handed
// to it, and the message of a job a printer refused.
#pragma once

#include <QString>
#include <optional>

namespace PrintQueue {

// The cause of a refusal by a printer the server does not have.
inline const QString kNotFound = QStringLiteral("プリンターが見つかりません。");

// Why the system printer of that name cannot take a job now, in Japanese;
// nullopt when it can. A stopped printer that accepts jobs holds them until
// it is started again, so it can.
std::optional<QString> refusal(const QString& printerName);

// Why the print server refused the request last made on this thread (the
// submission of a job, when asked right after it), in Japanese; nullopt
// when it took it.
std::optional<QString> lastRequestRefusal();

// "<printer> に印刷できませんでした。" and the cause on a second line.
QString refusedMessage(const QString& printerName, const QString& cause);

}  // namespace PrintQueue
