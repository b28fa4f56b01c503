/*
 * Prints a fixed notice and ends with 0; no window opens.
 */
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::puts("Veltrane: the windows are not built yet.");
    return 0;
}
