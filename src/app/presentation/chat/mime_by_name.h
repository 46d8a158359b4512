#pragma once

#include <QString>

namespace ostrel {

// The MIME type an attachment is sent with, from the extension of its file
// name (case-insensitive); "application/octet-stream" for any other name.
QString mimeForFileName(const QString &fileName);

} // namespace ostrel
