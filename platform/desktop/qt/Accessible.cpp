/*
 * Gives Qt's accessibility layer custom interfaces for the application object, for form windows
 * and for edit widgets, picked by the factory that InstallAccessibility registers. The application
 * is named by its title when one is set. A form's role is Dialog when its window type is
 * Qt::Dialog. An edit reports its text as its value, takes its name from its label with a final
 * colon dropped, and offers its selection, cursor and character positions through
 * QAccessibleTextInterface. Any object the factory does not match is left to Qt's own interfaces.
 */
#include "platform/desktop/qt/Accessible.h"

#include "platform/desktop/qt/AnsiText.h"
#include "platform/desktop/qt/EditWidget.h"
#include "platform/desktop/qt/FormWidget.h"

#include <QAccessibleApplication>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>

namespace {

class TApplicationAccessible : public QAccessibleApplication {
public:
    QString text(QAccessible::Text Kind) const override {
        // An empty title falls back to the name Qt gives the application.
        if (Kind == QAccessible::Name && Application && !Application->GetTitle().empty())
            return ToQString(Application->GetTitle());
        return QAccessibleApplication::text(Kind);
    }
};

class TFormAccessible : public QAccessibleWidget {
public:
    // The flags are masked to the window type before the comparison, so hints such as stay-on-top
    // do not stop a dialog from being seen as one.
    explicit TFormAccessible(QWidget* Form)
        : QAccessibleWidget(Form, (Form->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog
                                      ? QAccessible::Dialog
                                      : QAccessible::Window) {}
};

// An edit as a single line of text, read-only or not, with its label.
class TEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TEditAccessible(TEditWidget* AEdit)
        : QAccessibleWidget(AEdit, QAccessible::EditableText), Edit(AEdit) {}

    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Value)
            return Edit->text();
        // An accessible name set explicitly always wins; otherwise a label reading "Name:" gives
        // the name "Name".
        if (Kind == QAccessible::Name && Edit->accessibleName().isEmpty() && Edit->GetLabel()) {
            QString Name = Edit->GetLabel()->text();
            if (Name.endsWith(':'))
                Name.chop(1);
            return Name;
        }
        // An edit that labels another is named by its own text, as a label is.
        if (Kind == QAccessible::Name && Edit->accessibleName().isEmpty() && Edit->GetLabelled())
            return Edit->text();
        return QAccessibleWidget::text(Kind);
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        // Read-only and editable are always set opposite to each other from the edit's current
        // state, and the text is always selectable.
        State.readOnly = Edit->isReadOnly();
        State.editable = !Edit->isReadOnly();
        State.selectableText = true;
        return State;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation Match) const override {
        auto Result = QAccessibleWidget::relations(Match);
        // Match is a set of flags, so one query can ask for both relations and get both.
        if ((Match & QAccessible::Label) && Edit->GetLabel())
            Result.append(
                {QAccessible::queryAccessibleInterface(Edit->GetLabel()), QAccessible::Label});
        if ((Match & QAccessible::Labelled) && Edit->GetLabelled())
            Result.append({QAccessible::queryAccessibleInterface(Edit->GetLabelled()),
                           QAccessible::Labelled});
        return Result;
    }

    // Qt asks for the text interface through this call; returning this object is what exposes the
    // text methods below.
    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    // An edit has at most one selection; End is Start plus the selected length, so "abc" selected
    // from 3 gives 3 to 6, and no selection reports 0 to 0.
    void selection(int, int* Start, int* End) const override {
        *Start = *End = 0;
        if (Edit->hasSelectedText()) {
            *Start = Edit->selectionStart();
            *End = *Start + static_cast<int>(Edit->selectedText().size());
        }
    }
    int selectionCount() const override { return Edit->hasSelectedText() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int) override { Edit->deselect(); }
    // The accessibility layer gives start and end offsets, while QLineEdit wants a start and a
    // length.
    void setSelection(int, int Start, int End) override { Edit->setSelection(Start, End - Start); }
    int cursorPosition() const override { return Edit->cursorPosition(); }
    void setCursorPosition(int Position) override { Edit->setCursorPosition(Position); }
    // mid takes a start and a length, so offsets 1 to 3 of "hello" give "el".
    QString text(int Start, int End) const override { return Edit->text().mid(Start, End - Start); }
    int characterCount() const override { return static_cast<int>(Edit->text().size()); }
    // Where a character is drawn when the text shows from its start, as it
    // does whenever the edit serves as a label.
    QRect characterRect(int Offset) const override {
        QString Text = Edit->text();
        // An offset outside the text gives an empty rectangle.
        if (Offset < 0 || Offset >= Text.size())
            return {};
        QFontMetrics Metrics(Edit->font());
        QRect Area = Edit->contentsRect();
        // The left edge is the contents' left edge plus 2 plus the width of every character before
        // Offset; the box is centred vertically in the contents area, then mapped to screen
        // coordinates.
        int Left = Area.left() + 2 + Metrics.horizontalAdvance(Text.left(Offset));
        QRect Character(Left, Area.top() + (Area.height() - Metrics.height()) / 2,
                        Metrics.horizontalAdvance(Text.at(Offset)), Metrics.height());
        return QRect(Edit->mapToGlobal(Character.topLeft()), Character.size());
    }
    int offsetAtPoint(const QPoint& Point) const override {
        // The point arrives in screen coordinates and is mapped back into the edit before the
        // cursor position is looked up.
        return Edit->cursorPositionAt(Edit->mapFromGlobal(Point));
    }
    // Putting the cursor at Start makes the line edit scroll that position into view.
    void scrollToSubstring(int Start, int) override { Edit->setCursorPosition(Start); }
    // One run with no attributes covers the whole text.
    QString attributes(int, int* Start, int* End) const override {
        *Start = 0;
        *End = characterCount();
        return {};
    }

private:
    TEditWidget* Edit;
};

// Asked before Qt's own factories, from the object's most derived Qt class
// upwards; the widgets here carry no meta-object of their own.
QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
    // Only the one application instance gets this interface.
    if (ClassName == QLatin1String("QApplication") && Object == qApp)
        return new TApplicationAccessible;
    // The Qt class name is matched first and the dynamic_cast then picks out this program's
    // widgets; any other QLineEdit or QWidget gets null and Qt's default.
    if (ClassName == QLatin1String("QLineEdit"))
        if (auto* Edit = dynamic_cast<TEditWidget*>(Object))
            return new TEditAccessible(Edit);
    if (ClassName == QLatin1String("QWidget"))
        if (auto* Form = dynamic_cast<TFormWidget*>(Object))
            return new TFormAccessible(Form);
    // Null lets Qt go on to its own factories.
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
}
