// The floor pelikon_bench_startup measures Pelikon against: a plain Qt Widgets program that
// shows a main window with a tree, with a dialog made beside it, the way a program shows its
// first window, and then waits in its event loop.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderLabel(QStringLiteral("Контакты"));
    auto* group = new QTreeWidgetItem(tree, {QStringLiteral("Группа")});
    new QTreeWidgetItem(group, {QStringLiteral("Контакт")});
    tree->expandAll();
    window.setCentralWidget(tree);
    window.resize(322, 248);

    // Made now and shown later, as a program keeps its dialogs.
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("Диалог"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Текст"), &dialog));

    window.show();
    return QApplication::exec();
}
