// TemplateFile: the template file format.
#include "chartserver/window/TemplateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include "chartserver/window/WindowTexts.h"

namespace kyd::chart::templatefile {

namespace {

// Declared ahead because mergedValue, mergedArray and merged call each other recursively.
QJsonValue mergedValue(const QJsonValue& kept, const QJsonValue& fresh);

// Arrays merge by index, and the result takes the fresh array's length. Kept [a,b,c] with fresh
// [x,y] gives [merge(a,x), merge(b,y)], and c is dropped.
QJsonArray mergedArray(const QJsonArray& kept, const QJsonArray& fresh) {
    QJsonArray out;
    for (qsizetype i = 0; i < fresh.size(); ++i)
        out.append(i < kept.size() ? mergedValue(kept[i], fresh[i]) : fresh[i]);
    return out;
}

// Two objects merge key by key and two arrays merge by index. In any other case, including a
// change of type, the fresh value wins.
QJsonValue mergedValue(const QJsonValue& kept, const QJsonValue& fresh) {
    if (kept.isObject() && fresh.isObject()) return merged(kept.toObject(), fresh.toObject());
    if (kept.isArray() && fresh.isArray()) return mergedArray(kept.toArray(), fresh.toArray());
    return fresh;
}

enum class Opened { Missing, Bad, OtherVersion, Good };

// The document of an existing template file; `error` tells why it is refused.
Opened open(const QString& path, QJsonObject& document, QString& error) {
    QFile file(path);
    // Existence is checked first so that a missing file, which write() treats as new, is told
    // apart from an unreadable one.
    if (!QFileInfo::exists(path)) {
        error = trText("The template file '%1' does not exist.").arg(path);
        return Opened::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = trText("The template file '%1' cannot be read: %2").arg(path, file.errorString());
        return Opened::Bad;
    }
    // The size limit is checked before anything is read into memory.
    if (file.size() > MaxFileSize) {
        error = trText("The template file '%1' is too large to be a template.").arg(path);
        return Opened::Bad;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // A syntax error and a root that is not an object are both reported as damage.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = trText("The template file '%1' is damaged (%2).")
                    .arg(path, parse.error != QJsonParseError::NoError
                                   ? parse.errorString()
                                   : trText("no template document"));
        return Opened::Bad;
    }
    document = doc.object();
    if (document.value(QStringLiteral("format")).toString() != QLatin1String(Format)) {
        error = trText("The file '%1' is no chart template.").arg(path);
        return Opened::Bad;
    }
    const QJsonValue version = document.value(QStringLiteral("version"));
    // The version must be a number exactly equal to Version. A missing or non-numeric version also
    // counts as another version.
    if (!version.isDouble() || version.toDouble() != Version) {
        error = trText("The template file '%1' has version %2; this program reads version %3 only.")
                    .arg(path, version.isDouble() ? QString::number(version.toDouble())
                                                  : trText("(none)"))
                    .arg(Version);
        return Opened::OtherVersion;
    }
    if (!document.value(QStringLiteral("layout")).isObject()) {
        error = trText("The template file '%1' is damaged (no layout).").arg(path);
        return Opened::Bad;
    }
    return Opened::Good;
}

}  // namespace

// Keys present only in `kept` stay. Keys in `fresh` replace or merge into the old value, so
// unknown entries in a file survive a rewrite.
QJsonObject merged(const QJsonObject& kept, const QJsonObject& fresh) {
    QJsonObject out = kept;
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        out[it.key()] = mergedValue(kept.value(it.key()), it.value());
    return out;
}

bool read(const QString& path, QJsonObject& layout, QString& error) {
    QJsonObject document;
    // On any outcome other than Good, `error` holds the reason and `layout` is left untouched.
    if (open(path, document, error) != Opened::Good) return false;
    layout = document.value(QStringLiteral("layout")).toObject();
    return true;
}

bool write(const QString& path, const QJsonObject& layout, QString& error) {
    QJsonObject document;
    QString refused;
    // The reason from open() is passed on only for OtherVersion; a missing or damaged file is
    // quietly started anew.
    switch (open(path, document, refused)) {
        case Opened::Good:
            break;
        case Opened::Missing:
            document = {};
            break;
        case Opened::OtherVersion:
            // It may belong to a newer program: leave it as it is.
            error = refused;
            return false;
        case Opened::Bad:
            // A damaged file holds nothing worth keeping and is replaced.
            document = {};
            break;
    }
    // Merging keeps other top-level keys, and also keys of the old layout that the new layout
    // lacks.
    document = merged(document, QJsonObject{{QStringLiteral("format"), QLatin1String(Format)},
                                            {QStringLiteral("version"), Version},
                                            {QStringLiteral("layout"), layout}});
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error =
            trText("The template file '%1' cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    // A failed commit discards the temporary file and reports the error.
    if (!file.commit()) {
        error =
            trText("The template file '%1' cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace kyd::chart::templatefile
