// The template file: its JSON form, refusal of damaged files and files of
// another version, unknown keys kept on rewrite.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "chartserver/window/TemplateFile.h"

namespace kyd::chart::test {
namespace {

namespace tf = templatefile;

// An open failure is not checked, so a missing file reads as empty bytes.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncate keeps no tail from a longer earlier write. The ASSERT inside this void helper ends only
// the helper, not the test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A small layout with a kind tag, one header line and one series, used as the chart's side of a
// write.
QJsonObject sampleLayout() {
    return QJsonObject{{"kind", "kyd-chart-layout"},
                       {"header", QJsonArray{"Head"}},
                       {"series", QJsonArray{QJsonObject{{"name", "S1"}, {"color", "#ff0000"}}}}};
}

TEST(TemplateFile, WrittenFileReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tim.tee");
    QString error;
    // write wraps the layout in an object with a format name and version 1, and the read back
    // gives exactly the layout that was written.
    ASSERT_TRUE(tf::write(path, sampleLayout(), error)) << error.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(readBytes(path)).object();
    EXPECT_EQ(doc["format"].toString(), "kyd-chart-template");
    EXPECT_EQ(doc["version"].toInt(), 1);
    QJsonObject layout;
    ASSERT_TRUE(tf::read(path, layout, error));
    EXPECT_EQ(layout, sampleLayout());
    // Only the template remains in the folder, so no temporary or backup file is left beside it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"Tim.tee"});
}

TEST(TemplateFile, RefusedFilesGiveAReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.tee");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"truncated", R"({"format":"kyd-chart-template","version":1,"lay)", "damaged"},
        {"not an object", "[1,2]", "damaged"},
        {"binary", QByteArray("\x00\xff\x13garbage", 10), "damaged"},
        {"other format", R"({"format":"x","version":1,"layout":{}})", "no chart template"},
        {"newer version", R"({"format":"kyd-chart-template","version":2,"layout":{}})",
         "version 2"},
        {"no version", R"({"format":"kyd-chart-template","layout":{}})", "version (none)"},
        {"layout not an object", R"({"format":"kyd-chart-template","version":1,"layout":3})",
         "no layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.bytes);
        QJsonObject layout{{"untouched", true}};
        QString error;
        // A refused file fails the read with an error naming the reason and the path, and the
        // layout argument keeps its old content.
        EXPECT_FALSE(tf::read(path, layout, error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains(path));
        EXPECT_EQ(layout, (QJsonObject{{"untouched", true}}));
    }
    QString error;
    QJsonObject layout;
    EXPECT_FALSE(tf::read(dir.filePath("missing.tee"), layout, error));
    EXPECT_TRUE(error.contains("does not exist"));
}

TEST(TemplateFile, RewriteKeepsUnknownKeysAndSparesOtherVersions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.tee");
    // A version 1 file whose layout has keys the chart does not write.
    writeBytes(path, R"({"format":"kyd-chart-template","version":1,"author":"me",
        "layout":{"kind":"kyd-chart-layout","gridStyle":"dots","header":["Old"],
                  "series":[{"name":"S1","shadow":3},{"name":"S2","shadow":4}]}})");
    QString error;
    // Writing over it keeps unknown keys at the top level and in the layout, and it replaces the
    // keys the new layout has.
    ASSERT_TRUE(tf::write(path, sampleLayout(), error));
    const QJsonObject doc = QJsonDocument::fromJson(readBytes(path)).object();
    EXPECT_EQ(doc["author"].toString(), "me");
    const QJsonObject layout = doc["layout"].toObject();
    EXPECT_EQ(layout["gridStyle"].toString(), "dots");
    EXPECT_EQ(layout["header"].toArray(), QJsonArray{"Head"});
    const QJsonArray series = layout["series"].toArray();
    // The series array is cut to the new count, and each entry keeps the unknown keys of the old
    // entry at the same index, so "shadow" 3 comes from S1.
    ASSERT_EQ(series.size(), 1);  // as many series as the chart has now
    EXPECT_EQ(series[0]["shadow"].toInt(), 3);
    EXPECT_EQ(series[0]["color"].toString(), "#ff0000");

    const QByteArray newer = R"({"format":"kyd-chart-template","version":7,"layout":{}})";
    writeBytes(path, newer);
    // A file of another version is not overwritten: write fails and the bytes stay the same.
    EXPECT_FALSE(tf::write(path, sampleLayout(), error));
    EXPECT_EQ(readBytes(path), newer);

    writeBytes(path, "damaged");  // nothing to keep: replaced
    // Damaged content cannot be merged, so it is simply replaced by a fresh file that reads back.
    EXPECT_TRUE(tf::write(path, sampleLayout(), error));
    QJsonObject read;
    EXPECT_TRUE(tf::read(path, read, error));
}

}  // namespace
}  // namespace kyd::chart::test
