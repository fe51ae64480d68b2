// File test.
#pragma once

#include <QString>
#include <cstdint>

namespace ModuleFileCom {

// 1 when the path names an existing regular file (read-only files included),
// else 0. The path is taken literally: no wildcard is expanded.
int16_t puf_FileExist(const QString& path, int16_t attributes);

}  // namespace ModuleFileCom
