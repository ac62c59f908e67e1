// The chart windows' texts in the user's language, with their keys kept on the
// objects for a change of language.
#include "chartserver/window/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "chartserver/model/ChartServices.h"

namespace kyd::chart {

namespace {

// Names of the dynamic properties that store the keys on each object. retranslateOne reads them
// back, and an object that never got a key has no valid property and is skipped.
constexpr const char* kTextKey = "kydTextKey";
constexpr const char* kTipKey = "kydTipKey";

// The order of the casts matters. QAction is no QWidget, while buttons, labels and group boxes
// are, so each of them must be tested before the final QWidget case. Otherwise it would get a
// window title instead of its text. An object of any other type is left unchanged.
void applyText(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setWindowTitle(text);
}

void applyTip(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object))
        action->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(text);
}

// The stored key is translated again each time, so calling this after a change of language gives
// the texts in the new language.
void retranslateOne(QObject* object) {
    const QVariant key = object->property(kTextKey);
    if (key.isValid()) applyText(object, trText(key.toString()));
    const QVariant tip = object->property(kTipKey);
    if (tip.isValid()) applyTip(object, trText(tip.toString()));
}

}  // namespace

QString trText(const QString& key) {
    return QString::fromStdString(chartText(key.toStdString()));
}

void setTrText(QObject* object, const QString& key) {
    if (!object) return;
    object->setProperty(kTextKey, key);
    applyText(object, trText(key));
}

void setTrToolTip(QObject* object, const QString& key) {
    if (!object) return;
    object->setProperty(kTipKey, key);
    applyTip(object, trText(key));
}

void retranslateTree(QObject* root) {
    if (!root) return;
    retranslateOne(root);
    // findChildren searches recursively by default, so this reaches every object below root, not
    // only the direct children.
    for (QObject* child : root->findChildren<QObject*>()) retranslateOne(child);
    // A widget's actions need not be its children (menus own theirs).
    if (auto* widget = qobject_cast<QWidget*>(root))
        for (QAction* action : widget->actions())
            if (action->parent() != root) retranslateOne(action);
}

}  // namespace kyd::chart
