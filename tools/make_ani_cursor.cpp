// Writes the program's animated cursor, assets/123.ani, from the frames drawn in ui/pictures.
// Run once after the cursor's drawing changes and commit the result:
//
//   g++ -std=c++20 -fPIC -Isrc $(pkg-config --cflags Qt6Widgets) tools/make_ani_cursor.cpp \
//       BUILD/libveltrane_ui.a BUILD/libveltrane_core.a $(pkg-config --libs Qt6Widgets) \
//       -o /tmp/make_ani_cursor && QT_QPA_PLATFORM=offscreen /tmp/make_ani_cursor assets/123.ani
#include "ui/ani_cursor.h"
#include "ui/pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ani_cursor OUT.ani\n");
        return 2;
    }
    // eight frames, a tenth of a second each (6 jiffies)
    const QByteArray ani = vt::buildAniFile(vt::cursorFrames(), QPoint(1, 1), 6);
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ani) != ani.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
