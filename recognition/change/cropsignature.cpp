#include "cropsignature.h"

#include "edgemap.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int cellSize = CropSignature::cellSize;
constexpr int edgesPerCell = CropSignature::edgesPerCell;
constexpr int textCells = 8;

} // namespace

CropSignature::CropSignature(const EdgeMap &edges, const EdgeMap *before, const EdgeMap *after)
    : m_width((edges.width() + cellSize - 1) / cellSize)
    , m_height((edges.height() * EdgeMap::rowStep + cellSize - 1) / cellSize)
    , m_pixelWidth(edges.width())
    , m_pixelRows(edges.height())
    , m_steady((size_t(m_pixelWidth) * size_t(m_pixelRows) + 63) / 64, 0)
{
    if (before && !before->sameSize(edges))
        before = nullptr;
    if (after && !after->sameSize(edges))
        after = nullptr;
    std::vector<quint16> counts(size_t(m_width) * size_t(m_height), 0);
    const int w = edges.width();
    // Steady edges of one row, one byte each: worked out without branches, so the compiler runs
    // the loops on many pixels at once, then counted per cell and packed into bits.
    std::vector<quint8> steady(size_t(w) + cellSize, 0);
    for (int y = 0; y < edges.height(); ++y) {
        const quint8 *line = edges.row(y);
        const quint8 *previous = before ? before->row(y) : nullptr;
        const quint8 *next = after ? after->row(y) : nullptr;
        int edgePixels = 0;
        int strength = 0;
        if (previous && next) {
            for (int x = 0; x < w; ++x)
                steady[size_t(x)] = quint8(line[x] & (previous[x] | next[x]));
        } else if (previous || next) {
            const quint8 *neighbour = previous ? previous : next;
            for (int x = 0; x < w; ++x)
                steady[size_t(x)] = quint8(line[x] & neighbour[x]);
        } else {
            std::copy(line, line + w, steady.begin());
        }
        for (int x = 0; x < w; ++x) {
            edgePixels += line[x];
            strength += steady[size_t(x)];
        }
        m_edgePixels += edgePixels;
        m_strength += strength;
        if (strength == 0)
            continue;
        quint16 *cellRow = counts.data() + size_t(y * EdgeMap::rowStep / cellSize) * size_t(m_width);
        for (int cell = 0; cell < m_width; ++cell) {
            const quint8 *four = steady.data() + size_t(cell) * cellSize;
            cellRow[cell] = quint16(cellRow[cell] + four[0] + four[1] + four[2] + four[3]);
        }
        const size_t first = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const size_t bit = first + size_t(x);
            m_steady[bit / 64] |= quint64(steady[size_t(x)]) << (bit % 64);
        }
    }
    m_cells.resize(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        m_cells[i] = counts[i] >= edgesPerCell ? 1 : 0;
        m_marked += m_cells[i];
    }
}

bool CropSignature::looksLikeText() const
{
    return m_marked >= textCells;
}

int CropSignature::differingCells(const CropSignature &other) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return std::max(m_marked, other.m_marked) + 1;
    int differing = 0;
    for (size_t i = 0; i < m_cells.size(); ++i)
        differing += m_cells[i] != other.m_cells[i];
    return differing;
}

int CropSignature::cellsAddedTo(const CropSignature &other) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return m_marked;
    int added = 0;
    for (size_t i = 0; i < m_cells.size(); ++i)
        added += m_cells[i] && !other.m_cells[i];
    return added;
}

double CropSignature::change(const CropSignature &other) const
{
    const int larger = std::max(m_marked, other.m_marked);
    if (larger == 0)
        return 0.0;
    return double(differingCells(other)) / double(larger);
}
