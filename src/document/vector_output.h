// Vector output of the canvas: the document drawn onto any QPainter (a PDF
// writer, a printer) with text as text, shapes as paths and pictures as images,
// so the output keeps its sharpness at any resolution.
//
// The drawing follows the raster output step by step: the same drawing order,
// the same caption layout (LayoutCaptions, LayoutTextBlock), the same shape
// outlines (shapes.h) and the same picture fitting. Each laid-out text line is
// drawn with QPainter::drawText in the caption's font at the size the layout
// measured (96 pixels per inch in document units), so line breaks and positions
// match the picture export.
//
// Pictures drawn unchanged (no tint, mirror or rotation) are drawn from the
// picture file at its own resolution; tinted, mirrored or turned pictures are
// prepared through the picture drawing of the raster path at one pixel per
// document unit and drawn as an image.
//
// The painter's coordinates must be document units (0..InnerWidth,
// 0..InnerHeight); scale it beforehand when the device differs. The canvas is
// switched to output mode for the draw and restored afterwards; editing should
// be off (the focused object is otherwise drawn highlighted, as on screen).
#pragma once

#include <memory>

class QPainter;
class TCustomRuzozaDrawer;

// What several vector draws onto one painter may share (the sheets of a
// catalogue, the pages of one output): the scratch sheets tinted, mirrored or
// turned pictures are prepared on, and the pictures already handed to the
// painter, so that a picture drawn again with the same pixels is the same
// image to it (a PDF writer then stores it once). Kept pictures are bounded
// in memory; the output is the same with or without a cache.
class TVectorOutputCache {
public:
  TVectorOutputCache();
  ~TVectorOutputCache();
  TVectorOutputCache(const TVectorOutputCache&) = delete;
  TVectorOutputCache& operator=(const TVectorOutputCache&) = delete;

  struct TData;
  TData& Data() { return *fData; }

private:
  std::unique_ptr<TData> fData;
};

// aBleed (document units) draws the notice on beyond the sheet's edges for a
// print shop (see pdf_export.h): pictures and filled rectangles touching an
// edge grow into it, frames along an edge continue in their colour, the
// background picture covers it.
// aMaxPictureDpi above 0 draws pictures finer than that many pixels per inch
// of the page reduced, and lets the PDF writer store them as JPEG (a proof for
// e-mail); 0 keeps every picture as it is.
// bOpaque draws without transparency, as a print shop's PDF/X-1a must be:
// a picture's opacity is mixed with the white of the paper and its alpha
// channel becomes a sharp mask (cut at half), so nothing needs flattening.
// aCache, when given, is shared with the other draws onto the same painter.
void DrawDocumentVector(TCustomRuzozaDrawer& aDrawer, QPainter& aPainter, double aBleed = 0,
                        int aMaxPictureDpi = 0, bool bOpaque = false,
                        TVectorOutputCache* aCache = nullptr);
