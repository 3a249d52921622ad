// The least a Qt program does to show a window: one empty dialog.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QDialog Dialog;
    Dialog.setWindowTitle("Bare Dialog");
    Dialog.show();
    return App.exec();
}
