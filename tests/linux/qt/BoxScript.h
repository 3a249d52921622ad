// Answers the modal message boxes that a test makes appear, one action per
// box in the order they come, and records what each box showed. A box beyond
// the actions fails the test and is closed.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

struct TBoxSeen {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString DefaultButton;
    QString EscapeButton;
    bool Modal = false;
    QWidget* Owner = nullptr; // the window the box is transient for
    bool StaysOnTop = false;
};

using TBoxAction = std::function<void(QMessageBox* Box)>;

// Actions as a person would take them.
TBoxAction PressKey(Qt::Key Key);
TBoxAction ClickButton(const QString& Text);

class TBoxScript {
public:
    explicit TBoxScript(std::vector<TBoxAction> AActions);
    const std::vector<TBoxSeen>& GetSeen() const { return Seen; }

private:
    void Poll();

    std::vector<TBoxAction> Actions;
    std::vector<TBoxSeen> Seen;
    QMessageBox* Last = nullptr;
    QTimer Timer;
};
