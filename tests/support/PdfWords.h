#pragma once

#include <QString>
#include <vector>

namespace tabulo::test {

// A word of a PDF as pdftotext places it: its page (from 1), its box's top
// left corner and height in points.
struct PdfWord {
    int page;
    double xMin, yMin;
    QString text;
    double height = 0;
};

// The words of a PDF file, page by page (empty when pdftotext cannot read it).
std::vector<PdfWord> pdfWords(const QString &pdf);

} // namespace tabulo::test
