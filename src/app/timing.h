#pragma once
#include <QLoggingCategory>

// Start-up timings for the bench scripts; off unless QT_LOGGING_RULES="kv.timing.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcTiming)
