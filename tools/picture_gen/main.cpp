// kaleno-picture-gen OUTPUT_FOLDER [SIZE_PX] [NAME...]
//
// Draws the bundled pictures into OUTPUT_FOLDER/<theme>/<name>.png, each with
// its long side SIZE_PX pixels (600 by default), on a transparent background.
// Naming pictures draws only those.
#include "picture_gen.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdio>

// Returns 2 on bad arguments, 1 when a file can't be written or no picture was drawn, and 0 after
// writing at least one.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args[0].startsWith(u'-')) {
    std::fputs("usage: kaleno-picture-gen OUTPUT_FOLDER [SIZE_PX] [NAME...]\n", stderr);
    return 2;
  }
  const QString folder = args.takeFirst();
  int size = 600;
  if (!args.isEmpty()) {
    bool ok = false;
    // When anything follows the folder, the first of it is always read as the size, so names can
    // be given only after a size.
    size = args.takeFirst().toInt(&ok);
    if (!ok || size < 16 || size > 8000) {
      std::fputs("kaleno-picture-gen: SIZE_PX is a whole number from 16 to 8000\n", stderr);
      return 2;
    }
  }

  std::vector<TPicture> pictures;
  AddCrossPictures(pictures);
  AddNaturePictures(pictures);
  AddSymbolPictures(pictures);

  int written = 0;
  for (const TPicture& picture : pictures) {
    // Names must match picture.Name exactly. Without names, every picture is drawn.
    if (!args.isEmpty() && !args.contains(QString::fromLatin1(picture.Name))) continue;
    // The long side becomes size pixels: a 700x1000 picture at 600 gets scale 0.6 and a 420x600
    // image.
    const double scale = size / std::max(picture.Width, picture.Height);
    QImage image(int(std::lround(picture.Width * scale)), int(std::lround(picture.Height * scale)),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(scale, scale);
      painter.setPen(Qt::NoPen);
      picture.Draw(painter);
    }
    const QString subfolder = folder + u'/' + QString::fromLatin1(picture.Folder);
    const QString file =
        subfolder + u'/' + QString::fromLatin1(picture.Name) + QStringLiteral(".png");
    // The first failure ends the run, and files already written stay.
    if (!QDir().mkpath(subfolder) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "kaleno-picture-gen: cannot write %s\n", qPrintable(file));
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    std::fputs("kaleno-picture-gen: no picture of that name\n", stderr);
    return 1;
  }
  std::printf("%d pictures written to %s\n", written, qPrintable(folder));
  return 0;
}
