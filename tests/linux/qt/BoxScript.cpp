/*
 * Answers message boxes from a 10 ms timer: each tick looks at the active modal widget, and a
 * message box not yet answered is recorded in Seen and handed the next action in order. Last keeps
 * a box that stays up across ticks from being answered twice; one box past the actions fails the
 * test and is cancelled.
 */
#include "tests/linux/qt/BoxScript.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

TBoxAction PressKey(Qt::Key Key) {
    return [Key](QMessageBox* Box) { QTest::keyClick(Box, Key); };
}

TBoxAction ClickButton(const QString& Text) {
    return [Text](QMessageBox* Box) {
        // Clicks each button whose text matches; with no match the box stays open.
        for (QAbstractButton* Button : Box->buttons())
            if (Button->text() == Text)
                QTest::mouseClick(Button, Qt::LeftButton);
    };
}

TBoxScript::TBoxScript(std::vector<TBoxAction> AActions) : Actions(std::move(AActions)) {
    QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
    // Ticks come only while an event loop runs, such as the box's own.
    Timer.start(10);
}

void TBoxScript::Poll() {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box || Box == Last)
        return;
    Last = Box;
    // The next box may be built where this one was.
    QObject::connect(Box, &QObject::destroyed, &Timer, [this] { Last = nullptr; });
    if (Seen.size() >= Actions.size()) {
        // Left open, the box would hold the test until its time runs out.
        ADD_FAILURE() << "a box that was not expected: \"" << Box->windowTitle().toStdString()
                      << "\", \"" << Box->text().toStdString() << "\"";
        Box->done(QMessageBox::Cancel);
        return;
    }
    TBoxSeen Record;
    Record.Caption = Box->windowTitle();
    Record.Text = Box->text();
    Record.Icon = Box->icon();
    for (QAbstractButton* Button : Box->buttons())
        Record.Buttons << Button->text();
    if (Box->defaultButton())
        Record.DefaultButton = Box->defaultButton()->text();
    if (Box->escapeButton())
        Record.EscapeButton = Box->escapeButton()->text();
    Record.Modal = Box->isModal();
    Record.Owner = Box->parentWidget();
    Record.StaysOnTop = Box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    Seen.push_back(Record);
    // Seen has grown first, so the second box gets Actions[1].
    Actions[Seen.size() - 1](Box);
}
