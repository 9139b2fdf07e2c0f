#pragma once
// Run status travels between threads in queued signals.

#include <QMetaType>

#include "utils/flow/run_status.h"

Q_DECLARE_METATYPE(korvane::flow::RunStatus)
