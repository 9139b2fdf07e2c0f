#pragma once
// Backs the start of the heap with large memory pages where the system offers them, for
// programs that build big tables of small objects (a workbook of 160,000 cells) and would
// otherwise take one page fault per 4 KiB touched. Memory is only reserved, not touched:
// the resident size still grows with use. Does nothing where it is not supported.

#include <cstddef>

namespace korvane::platform {

void prefer_large_heap_pages(std::size_t heap_bytes);

}  // namespace korvane::platform
