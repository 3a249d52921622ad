// The least a Qt program does to show a window: one empty dialog. With
// --with-text the dialog also shows the utility's three controls (two edits
// and a button) with text, which is what any window that says something has
// to pay for.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QDialog Dialog;
    Dialog.setWindowTitle("Bare Dialog");
    if (argc > 1 && std::strcmp(argv[1], "--with-text") == 0) {
        (new QLineEdit("The current protocol:", &Dialog))->setGeometry(20, 8, 137, 17);
        (new QLineEdit("ftp", &Dialog))->setGeometry(164, 8, 45, 17);
        (new QPushButton("Change to use http", &Dialog))->setGeometry(92, 48, 125, 33);
    }
    Dialog.show();
    return App.exec();
}
