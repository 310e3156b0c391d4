#pragma once

#include <string>

namespace artwork
{
/** A one-page manual in PDF 1.3 with the standard Helvetica fonts; no dates, so the bytes never change. */
std::string manualPdf();
} // namespace artwork
