// TemplateFile: reading and writing chart template files (".tee"). A template
// file is a JSON document
//   {"format": "kyd-chart-template", "version": 1, "layout": {...}}
// where "layout" is the chart control's layout without points. Files of
// another version and damaged files are refused with a message; rewriting a
// file keeps the keys this version does not know.
#pragma once

#include <QJsonObject>
#include <QString>

namespace kyd::chart::templatefile {

inline constexpr int Version = 1;
inline constexpr const char* Format = "kyd-chart-template";
// Larger files are no template of ours.
inline constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// The layout stored in `path`. False with `error` set when the file is
// missing, unreadable, damaged or of another version.
bool read(const QString& path, QJsonObject& layout, QString& error);

// Stores `layout` in `path`, keeping what an existing file of this version
// holds beyond it. The file is replaced whole or not at all; a file of
// another version is not overwritten.
bool write(const QString& path, const QJsonObject& layout, QString& error);

// `fresh` laid over `kept`: objects merge key by key, arrays of objects item
// by item (as long as `fresh`); any other value is taken from `fresh`.
QJsonObject merged(const QJsonObject& kept, const QJsonObject& fresh);

}  // namespace kyd::chart::templatefile
