// The error log ".\Error.txt": one record per failure, a time-stamp line and the message
// line, appended in the current directory of the moment. Each record also goes to the
// debug output (OutputDebugStringA), as one line.
#pragma once

// 1 when the record was written, 0 when the log could not be opened or the record not
// written whole (a full disk): nothing of it is then left in the log, and the message
// reaches the debug output only.
int WriteErrorLog(const char* text);

// As WriteErrorLog, with the message formatted printf-style into 256 bytes; a longer
// message is cut to 255 bytes.
int WriteErrorLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
