// What the catalogue dialogs ("Tisk katalogu", "Generování katalogu") share
// about their grids of page previews: where a page's picture goes in a cell,
// how a cell is drawn, and the background run that renders the pictures.
//
// TKatalogPreviewRun promises:
// - One run at a time: Start ends the run before it, Stop ends the current one;
//   either returns only when the workers have put down the page in hand.
// - Pictures are rendered off the UI thread (the first page of the order alone,
//   so the page the user looks at comes first, then the rest on the parallel
//   loop) and reach the owner's thread queued; a picture of a run that has
//   ended never arrives. A page whose rendering throws is logged and skipped.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class QObject;
class QPainter;
class QPalette;
class QWidget;
class TNiceCells;

// The page's A4 proportion fitted into the cell less aMargin on every side,
// centred across and at the top.
QRect KatalogPreviewPageRect(const QRect& aCell, int aMargin);
// The height of a cell aCellWidth wide whose page fills it but for aMargin.
int KatalogPreviewCellHeight(int aCellWidth, int aMargin);

// The grid of page previews both dialogs show: one selection, as many
// columns as fit, cells aCellWidth wide (times aZoom) with a page's height,
// each drawn by aDraw(target, cell rectangle, cell index, selected).
TNiceCells* NewKatalogPreviewGrid(
    QWidget* aParent, int aCellWidth, int aMargin, double aZoom,
    std::function<void(QImage&, const QRect&, int aCellIndex, bool bSelected)> aDraw);

// One cell: the page (its picture, grey while it has none; nothing of a page
// for a blank cell when !bPage), its outline (blue when selected) and a bar
// along its lower edge with aLabel.
void DrawKatalogPreviewCell(QPainter& aPainter, const QRect& aCell, int aMargin, bool bPage,
                            const QImage* aPicture, bool bSelected, const QString& aLabel,
                            const QPalette& aPalette);

class TKatalogPreviewRun {
public:
  // The picture of one page, made on a worker; the id is the caller's.
  using TRender = std::function<QImage(int aId)>;
  // Told on the owner's thread of each picture of the current run.
  using TArrived = std::function<void(int aId, const QImage& aPicture)>;

  TKatalogPreviewRun(QObject* aOwner, QString aLogName);
  ~TKatalogPreviewRun();
  TKatalogPreviewRun(const TKatalogPreviewRun&) = delete;
  TKatalogPreviewRun& operator=(const TKatalogPreviewRun&) = delete;

  void Start(std::vector<int> aOrder, TRender aRender, TArrived aArrived);
  void Stop();

private:
  QObject* fOwner;
  QString fLogName;
  std::atomic<int> fGeneration{0};
  std::jthread fWorker;
};
