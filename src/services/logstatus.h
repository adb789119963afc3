#pragma once
#include "document/csvlog.h"
#include "services/samplestore.h"

namespace Trend {

// A row of the trend in a log's status column, and back: by state, never by caption.
Document::LogState LogStateOf(RowStatus status, bool anyFault);
// A tick kv7310ctl did not sample reads as no answer.
RowStatus RowStatusOf(Document::LogState state);
// The status column of a row: the state's word, with the failed keys for a fault.
QString LogStatus(RowStatus status, const QStringList &failedKeys);

} // namespace Trend
