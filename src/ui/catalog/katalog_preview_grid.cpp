// The page-preview grid the catalogue dialogs share (see katalog_preview_grid.h).
#include "ui/catalog/katalog_preview_grid.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/parallel_for.h"
#include "ui/controls/nice_cells.h"

#include <QColor>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

// Fits the A4 proportion to the inner width first and falls back to the inner height when that is
// too tall. For example, a 220 px cell with margin 10 gives an inner width of 200, so h =
// round(200 × 2970 / 2100) = 283. If the inner height is only 200, then h = 200, w = round(200 ×
// 2100 / 2970) = 141, and the page is shifted (200 − 141) / 2 = 29 px right.
QRect KatalogPreviewPageRect(const QRect& aCell, int aMargin) {
  const QRect inner = aCell.adjusted(aMargin, aMargin, -aMargin, -aMargin);
  int w = inner.width(), h = int(std::lround(w * 2970.0 / 2100.0));
  if (h > inner.height()) {
    h = inner.height();
    w = int(std::lround(h * 2100.0 / 2970.0));
  }
  return QRect(inner.x() + (inner.width() - w) / 2, inner.y(), w, h);
}

// Uses the same rounding as KatalogPreviewPageRect, so a cell of this height takes the width-fit
// branch with no shrinking. For example, width 220 and margin 10 give round(200 × 2970 / 2100) +
// 20 = 283 + 20 = 303.
int KatalogPreviewCellHeight(int aCellWidth, int aMargin) {
  return int(std::lround((aCellWidth - 2 * aMargin) * 2970.0 / 2100.0)) + 2 * aMargin;
}

TNiceCells* NewKatalogPreviewGrid(
    QWidget* aParent, int aCellWidth, int aMargin, double aZoom,
    std::function<void(QImage&, const QRect&, int aCellIndex, bool bSelected)> aDraw) {
  // Single selection, auto-fit columns and the default cell size at the given zoom; only the
  // cell's DataIndex and Selected flag reach aDraw, which is moved into the draw handler.
  auto* cells = new TNiceCells(aParent);
  cells->setObjectName(QStringLiteral("gridPreviews"));
  cells->AllowMultiSelect = false;
  cells->SetAutoFit(true);
  cells->SetDefaultColumnWidth(aCellWidth);
  cells->SetDefaultRowHeight(KatalogPreviewCellHeight(aCellWidth, aMargin));
  cells->SetZoomLevel(aZoom);
  cells->OnDrawCell = [draw = std::move(aDraw)](QObject*, QImage& aWhere, const QRect& aRect,
                                                PNiceCell aCell) {
    draw(aWhere, aRect, aCell->DataIndex, aCell->Selected);
  };
  return cells;
}

// Paints back to front: cell background, then the white page with its picture stretched into the
// page rectangle (or a grey placeholder), then the outline, then the label bar. The bar covers the
// bottom of the picture.
void DrawKatalogPreviewCell(QPainter& aPainter, const QRect& aCell, int aMargin, bool bPage,
                            const QImage* aPicture, bool bSelected, const QString& aLabel,
                            const QPalette& aPalette) {
  QPainter& p = aPainter;
  p.fillRect(aCell, aPalette.color(QPalette::Base));
  const QRect page = KatalogPreviewPageRect(aCell, aMargin);
  if (bPage) {
    p.fillRect(page, Qt::white);
    if (aPicture && !aPicture->isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(page, *aPicture);
    } else {
      p.fillRect(page, QColor(0xEE, 0xEE, 0xEE));
    }
  }
  p.setPen(bSelected ? QColor(0, 0, 255) : QColor(0x60, 0x60, 0x60));
  p.setBrush(Qt::NoBrush);
  p.drawRect(page.adjusted(0, 0, -1, -1));
  // Half the page width, but at least min(120, w − 20) and at most max(0, w − 20), so lo ≤ hi
  // always holds for std::clamp. A 200 px page gives 120, a 300 px page gives 150, and a 100 px
  // page gives 80.
  const int barWidth = std::clamp(page.width() / 2, std::min(120, page.width() - 20),
                                  std::max(0, page.width() - 20));
  const int barHeight = p.fontMetrics().height() + 4;
  // bottom() is the last row inside the page, so the + 1 puts the bar's last row on the page's
  // last row.
  const QRect bar(page.x(), page.bottom() - barHeight + 1, barWidth, barHeight);
  p.setPen(QColor(0x60, 0x60, 0x60, bSelected ? 0xFF : 0x7F));
  p.setBrush(bSelected ? aPalette.color(QPalette::Highlight) : QColor(0x30, 0x30, 0x30, 0xA0));
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  p.drawText(bar.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, aLabel);
}

TKatalogPreviewRun::TKatalogPreviewRun(QObject* aOwner, QString aLogName)
    : fOwner(aOwner), fLogName(std::move(aLogName)) {}

TKatalogPreviewRun::~TKatalogPreviewRun() {
  Stop();
}

// The generation is bumped before joining, so renders in flight and arrivals already queued to the
// owner compare unequal and drop their pictures. join blocks until the worker's lambda returns.
void TKatalogPreviewRun::Stop() {
  ++fGeneration;
  if (fWorker.joinable()) {
    fWorker.request_stop();
    fWorker.join();
  }
}

// Render order: order.front() alone, then the parallel loop over i = 0 … size − 2 on order[i + 1].
// For example, {5, 1, 2, 3} renders 5 first, then 1, 2 and 3 in parallel.
void TKatalogPreviewRun::Start(std::vector<int> aOrder, TRender aRender, TArrived aArrived) {
  Stop();
  if (aOrder.empty()) return;
  const int generation = fGeneration;
  fWorker = std::jthread([this, generation, order = std::move(aOrder), render = std::move(aRender),
                          arrived = std::move(aArrived)](std::stop_token aStop) {
    auto one = [&](int aId) {
      if (aStop.stop_requested() || fGeneration != generation || IsProgramEnding()) return;
      try {
        const QImage picture = render(aId);
        // Checked again after rendering, because a Stop or a new Start may have happened while
        // render ran.
        if (aStop.stop_requested() || fGeneration != generation) return;
        // The picture is copied into a call queued on fOwner's thread; the generation is compared
        // once more there because Stop can run between posting and delivery.
        QMetaObject::invokeMethod(
            fOwner,
            [this, generation, arrived, aId, picture] {
              if (generation == fGeneration) arrived(aId, picture);
            },
            Qt::QueuedConnection);
      } catch (...) {
        DebugLogCurrentException(fLogName);
      }
    };
    one(order.front());
    thWorkingFor(int(order.size()) - 1, [&](int i) { one(order[size_t(i) + 1]); });
  });
}
