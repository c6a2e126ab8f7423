#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one conversion between the framework's 8-bit strings and Qt's: UTF-8 both ways, the
// encoding of every text the program holds (its resources, its messages, device paths).
namespace pelmora {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString &text) {
    return text.toUtf8().toStdString();
}

} // namespace pelmora
