#pragma once
#include <QByteArray>
#include <QString>

namespace Document {

// The first key that an object of the JSON text `json` holds twice, as its path ("settings.
// offset1", an empty name as ""); empty when there is none. QJsonDocument keeps the last of two
// keys silently, so a file is checked with this as well. `json` must already parse as JSON.
QString DuplicateKey(const QByteArray &json);

} // namespace Document
