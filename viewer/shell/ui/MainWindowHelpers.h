// Small helpers that the main window's files share.
#pragma once

#include <QString>
#include <string>

namespace kyd::shell::mainwindow {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

// Shown while a command of a part that is not present is asked for.
void notAvailable(const std::string& command);

}  // namespace kyd::shell::mainwindow
