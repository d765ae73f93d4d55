/*
 * Animates a grid of falling glyphs: each cell is an int holding a glyph, a brightness and flag
 * bits, and each column owns one drop that writes glyphs or blanks down it. SpawnDrops makes
 * random cells flicker and restarts idle drops at a rate set by the speed. StepDrops moves each
 * drop one cell, or, for a drop above the grid, scrolls its whole column down. GlyphCursor then
 * walks the cells row by row, emitting one quad per non-empty cell and fading each dirty cell it
 * passes; Rewind must start each walk, since Next leaves the cursor past the last row.
 */
#include "effects/GlyphGrid.h"

#include <algorithm>

#include "platform/crt/Random.h"

namespace {

std::int32_t DrawRandom()
{
    return crt::rand();
}

// Direction modes: 0 drops scroll from the top, 1 they start inside.
constexpr std::int32_t kTopOnly = 0;
// Any other mode sets both flags, so each new drop picks one of the two at random.
constexpr std::int32_t kInsideOnly = 1;

struct DivisorStep {
    std::uint32_t below;
    std::int32_t divisor;
};
// Speeds below `below` spawn one drop in `divisor` tries (64 itself still
// gives 5).
constexpr DivisorStep kSpawnDivisors[] = {{10, 85}, {15, 60}, {20, 45}, {25, 25}, {30, 20}, {35, 15},
                                          {45, 10}, {50, 8},  {55, 7},  {65, 5},  {80, 3},  {90, 2}};

// A column gets a fresh delay in 1 of 10 steps; it is the sum of two draws of 0..4, so 0 to 8
// steps.
constexpr std::int32_t kNewDelayOdds = 10;
constexpr std::int32_t kDelaySpread = 5;
constexpr std::int32_t kExtraDropGlyphs = 3;
constexpr std::int32_t kEraserOdds = 4;
constexpr std::int32_t kHighlightOdds = 500;
constexpr std::int32_t kFlickerBrightness = 20;

} // namespace

std::unique_ptr<GlyphGrid> GlyphGrid::Create(const GlyphGridSettings& settings, std::int32_t width,
                                             std::int32_t height)
{
    auto grid = std::make_unique<GlyphGrid>();
    const std::int32_t cell = static_cast<std::int32_t>(std::max<std::uint32_t>(settings.cellSize, 1));
    grid->width = std::max(width, 0);
    grid->height = std::max(height, 0);
    grid->flicker = settings.flicker != 0;
    grid->cellWidth = grid->cellHeight = cell;
    // The extra column and row cover a partial cell at the edge; for example, with left 0, width
    // 100 and cell 16, columns = 100 / 16 + 1 = 7.
    grid->columns = (grid->width - grid->left) / cell + 1;
    grid->rows = grid->height / cell + 1;
    grid->glyphCount = std::max(settings.glyphCount, 1);
    grid->speed = settings.speed;
    grid->highlightCount = settings.highlightCount;
    grid->startAtTop = settings.directionMode != kInsideOnly;
    grid->startInside = settings.directionMode != kTopOnly;
    grid->cells.assign(static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows), 0);
    grid->drops.assign(static_cast<std::size_t>(grid->columns), GlyphDrop{});
    grid->ScatterHighlights();
    return grid;
}

void GlyphGrid::ScatterHighlights()
{
    for (std::int32_t& cell : cells)
        cell &= ~kHighlightBit;
    // The loop starts at 1, so it makes highlightCount − 1 draws and none for a count of 0 or 1;
    // two draws can land on the same cell.
    for (std::uint32_t i = 1; i < highlightCount; ++i) {
        const std::int32_t column = DrawRandom() % columns;
        const std::int32_t row = DrawRandom() % rows;
        Cell(column, row) |= kHighlightBit;
    }
}

void GlyphGrid::PutGlyph(std::int32_t glyph, std::int32_t column, std::int32_t row)
{
    if (row >= rows)
        return;
    // A negative row means the drop sits above the grid: the whole column scrolls down one cell
    // and the new glyph enters at row 0.
    const bool scrolling = row < 0;
    if (scrolling) {
        // The loop runs bottom-up so each cell copies the one above before that one is
        // overwritten. Only the lower 16 bits move; the higher bits stay with the cell.
        for (std::int32_t b = rows - 1; b >= 1; --b) {
            std::int32_t& cell = Cell(column, b);
            const std::int32_t above = Cell(column, b - 1);
            // With smear, a lit cell whose upper neighbour is empty is not blanked but set to
            // brightness −1, which AgeCell turns into a blank on a later walk.
            if (smear && GlyphOf(cell) != 0 && GlyphOf(above) == 0)
                cell = WithBrightness(cell, -1);
            else
                cell = (cell & ~0xFFFF) | (above & 0xFFFF);
            cell |= kDirtyBit;
        }
        row = 0;
    }
    std::int32_t& target = Cell(column, row);
    target = WithGlyph(target, glyph) | kDirtyBit;
    // A blank keeps the cell's brightness. A new glyph starts at 0 when scrolled in, or at 1 or 2
    // when written in place.
    if (glyph != 0)
        target = WithBrightness(target, scrolling ? 0 : DrawRandom() % 2 + 1);
}

std::int32_t GlyphGrid::RandomGlyph() const
{
    // Glyphs run from 1 to glyphCount, because 0 marks an empty cell.
    return DrawRandom() % glyphCount + 1;
}

void GlyphGrid::StepDrops(bool forbidNewGlyphs)
{
    for (std::int32_t c = 0; c < columns; ++c) {
        GlyphDrop& drop = drops[static_cast<std::size_t>(c)];
        if (drop.delay > 0) {
            --drop.delay;
        } else {
            // A drop with nothing left keeps writing blanks, erasing the column behind what it
            // wrote earlier.
            if (drop.remaining <= 0) {
                PutGlyph(0, c, drop.row);
            } else {
                PutGlyph(forbidNewGlyphs ? 0 : RandomGlyph(), c, drop.row);
                --drop.remaining;
            }
            // Only placed drops move down; a drop at −1 stays there and scrolls its column every
            // step. PutGlyph ignores rows past the grid.
            if (drop.row >= 0)
                ++drop.row;
        }
        if (DrawRandom() % kNewDelayOdds == 0) {
            const std::int32_t r1 = DrawRandom();
            const std::int32_t r2 = DrawRandom();
            drop.delay = r2 % kDelaySpread + r1 % kDelaySpread;
        }
    }
}

std::int32_t GlyphGrid::SpawnDivisor(std::uint32_t speed)
{
    for (const DivisorStep& step : kSpawnDivisors)
        if (speed < step.below)
            return step.divisor;
    // Speeds of 90 and above spawn a drop on every try.
    return 1;
}

void GlyphGrid::StartDrop(GlyphDrop& drop)
{
    // A started drop writes at least 3 glyphs and at most rows + 2.
    drop.remaining = DrawRandom() % rows + kExtraDropGlyphs;
    const std::int32_t r1 = DrawRandom();
    const std::int32_t r2 = DrawRandom();
    drop.delay = r2 % kDelaySpread + r1 % kDelaySpread;
    // Three in four started drops become erasers with nothing left to write.
    if (DrawRandom() % kEraserOdds != 0)
        drop.remaining = 0;
    const bool inside = startAtTop && startInside ? DrawRandom() % 2 == 1 : startInside;
    if (!inside) {
        drop.row = -1;
        return;
    }
    const std::int32_t half = rows / 2;
    // Starting rows lie in the top half; with a single row the drop starts at row 0.
    drop.row = half > 0 ? DrawRandom() % half : 0;
}

void GlyphGrid::SpawnDrops()
{
    // For example, 20 columns give a range of 10·flickerFactor, so n lies in −1..8, and −1 draws
    // nothing.
    const std::int32_t flickerRange = (columns / 2) * flickerFactor;
    if (flicker && flickerRange > 0) {
        const std::int32_t n = (DrawRandom() % flickerRange) / flickerFactor - 1;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t column = DrawRandom() % columns;
            const std::int32_t row = DrawRandom() % rows;
            std::int32_t& cell = Cell(column, row);
            // Only steady lit cells flicker: they get a brightness of 0..19 and are marked dirty
            // so AgeCell fades them back.
            if (GlyphOf(cell) != 0 && BrightnessOf(cell) == 0)
                cell = WithBrightness(cell, DrawRandom() % kFlickerBrightness) | kDirtyBit;
        }
    }
    const std::int32_t divisor = SpawnDivisor(speed);
    // Only idle drops, with remaining at or below 0 (erasers included), can restart, each with a
    // chance of one in divisor.
    for (GlyphDrop& drop : drops)
        if (drop.remaining <= 0 && DrawRandom() % divisor == 0)
            StartDrop(drop);
    if (DrawRandom() % kHighlightOdds == 0)
        ScatterHighlights();
}

// ---- GlyphCursor

void GlyphCursor::Rewind()
{
    // Keeps the last walk's count of visible glyphs before counting again.
    m_row = 0;
    m_column = 0;
    m_previousVisible = m_visible;
    m_visible = 0;
}

void GlyphCursor::AgeCell(std::int32_t& cell) const
{
    // Clean cells are left alone; a cell keeps its dirty bit only while it still changes.
    if ((cell & GlyphGrid::kDirtyBit) == 0)
        return;
    cell &= ~GlyphGrid::kDirtyBit;
    const std::int32_t brightness = GlyphGrid::BrightnessOf(cell);
    // Brightness moves one step towards 0 per walk: 2 → 1 → 0, and the cell then turns clean; −2 →
    // −1 → 0, with the glyph removed at the last step.
    if (brightness > 0) {
        cell = GlyphGrid::WithBrightness(cell, brightness - 1) | GlyphGrid::kDirtyBit;
    } else if (brightness < 0) {
        cell = GlyphGrid::WithBrightness(cell, brightness + 1) | GlyphGrid::kDirtyBit;
        if (brightness == -1)
            cell = GlyphGrid::WithGlyph(cell, 0);
    }
    // A highlighted glyph is redrawn at random on every walk and stays dirty, so it keeps
    // changing.
    if ((cell & GlyphGrid::kHighlightBit) != 0 && GlyphGrid::GlyphOf(cell) != 0)
        cell = GlyphGrid::WithGlyph(cell, DrawRandom() % m_grid->glyphCount) | GlyphGrid::kDirtyBit;
}

bool GlyphCursor::Next(GlyphQuad& quad)
{
    GlyphGrid& grid = *m_grid;
    // Resumes where the last call stopped; m_column is advanced before returning so the same cell
    // is not emitted twice.
    for (; m_row < grid.rows; ++m_row, m_column = 0) {
        while (m_column < grid.columns) {
            std::int32_t& cell = grid.Cell(m_column, m_row);
            const std::int32_t glyph = GlyphGrid::GlyphOf(cell);
            if (glyph != 0) {
                ++m_visible;
                // The caller must set quad.halfWidth and halfHeight; the cell's centre falls at
                // (2·column + 1)·halfWidth.
                quad.x = static_cast<float>(m_column) * 2.0f * quad.halfWidth + quad.halfWidth;
                quad.y = static_cast<float>(m_row) * 2.0f * quad.halfHeight + quad.halfHeight;
                quad.z = 0.0f;
                const std::int32_t brightness = GlyphGrid::BrightnessOf(cell);
                // Mode 2 is for rising brightness or a highlight, 1 for steady and 0 for fading.
                quad.brightnessMode = brightness > 0 || (cell & GlyphGrid::kHighlightBit) != 0 ? 2
                                      : brightness == 0                                  ? 1
                                                                                         : 0;
                const float count = static_cast<float>(grid.glyphCount);
                quad.uLeft = 0.0f;
                quad.uRight = 1.0f;
                // The glyph texture stacks glyphs vertically; for example, glyph 3 of 10 samples v
                // from 0.2 to 0.3.
                quad.vTop = static_cast<float>(glyph - 1) / count;
                quad.vBottom = static_cast<float>(glyph) / count;
                quad.colourMask = 0xFFFFFFFFu;
                quad.column = m_column;
                quad.row = m_row;
            }
            // The quad is filled first, so it shows the cell as it was before aging.
            AgeCell(cell);
            ++m_column;
            if (glyph != 0)
                return true;
        }
    }
    // The cursor stays past the last row until Rewind, and the alpha byte of colourMask is
    // cleared.
    quad.column = 0;
    quad.row = 0;
    quad.colourMask &= 0x00FFFFFFu;
    return false;
}
