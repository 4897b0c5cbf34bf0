#include "engine/glow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace drellow {

namespace {

constexpr float MostHalo = 0.7f;

int Channel(Color colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFFu);
}

int Brightest(Color colour) {
  return std::max({Channel(colour, 0), Channel(colour, 8), Channel(colour, 16)});
}

// One box blur of half-width `radius` along rows (or columns) by running sums, so its cost does
// not grow with the radius; outside the image is black, so the halo fades at the cell's edges.
void BoxBlur(std::vector<float>& values, std::vector<float>& line, int width, int height,
             bool alongRows, int radius) {
  const int length = alongRows ? width : height;
  const int lines = alongRows ? height : width;
  const std::size_t step = alongRows ? 1 : static_cast<std::size_t>(width);
  const std::size_t lineStep = alongRows ? static_cast<std::size_t>(width) : 1;
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  line.resize(static_cast<std::size_t>(length));
  for (int l = 0; l < lines; ++l) {
    float* const base = &values[static_cast<std::size_t>(l) * lineStep];
    for (int at = 0; at < length; ++at) line[static_cast<std::size_t>(at)] = base[at * step];
    const auto in = [&](int at) {
      return at >= 0 && at < length ? line[static_cast<std::size_t>(at)] : 0.0f;
    };
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += in(k);
    for (int at = 0; at < length; ++at) {
      base[at * step] = sum * scale;
      sum += in(at + radius + 1) - in(at - radius);
    }
  }
}

}  // namespace

GlowShape GlowFor(GlowLevel level, int cellSize, Color ink, Color brightest) {
  if (level == GlowLevel::Off || cellSize <= 0) return {};
  const int top = Brightest(brightest);
  if (top == 0 || Brightest(ink) == 0) return {};
  // How bright the ink is beside the brightest head: the trail glows about a third as much, the
  // eraser's faded head hardly at all.
  const double light = static_cast<double>(Brightest(ink)) / top;
  const bool strong = level == GlowLevel::Strong;
  const double sigma = std::max(strong ? 1.0 : 0.8, cellSize * (strong ? 0.085 : 0.06));
  const double gain = (strong ? 3.2 : 1.9) * light * std::sqrt(light);
  return {sigma, gain};
}

void AddGlow(std::span<Color> pixels, int width, int height, Color ink, GlowShape shape) {
  const int inkTop = Brightest(ink);
  if (shape.gain <= 0 || shape.sigma <= 0 || inkTop == 0 || width <= 0 || height <= 0) return;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() < count) return;

  // How much of the ink each pixel holds: 1 inside the glyph, less on its smoothed edges.
  std::vector<float> cover(count);
  for (std::size_t i = 0; i < count; ++i) {
    cover[i] =
        std::min(1.0f, static_cast<float>(Brightest(pixels[i])) / static_cast<float>(inkTop));
  }

  // Three box blurs make a near-Gaussian of the given deviation: (2r + 1)^2 = 4 sigma^2 + 1.
  // Here and below the values are never negative, so a half added and cut off rounds to nearest;
  // std::lround would bring the C runtime's maths into the .scr.
  const double exactRadius = (std::sqrt(4 * shape.sigma * shape.sigma + 1) - 1) / 2;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  const int radius = std::max(1, static_cast<int>(exactRadius + 0.5));
  std::vector<float> halo = cover, line;
  for (const bool alongRows : {true, false}) {
    for (int pass = 0; pass < 3; ++pass) BoxBlur(halo, line, width, height, alongRows, radius);
  }

  // The halo cannot pass the cell: it fades out towards the cell's edges rather than ending in
  // the outline of a box.
  const float fade = static_cast<float>(shape.sigma * 1.5);
  const auto edge = [fade](int at, int length) {
    return std::min(1.0f, (static_cast<float>(std::min(at, length - 1 - at)) + 0.5f) / fade);
  };
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    const float ey = edge(y, height);
    for (int x = 0; x < width; ++x) halo[at++] *= ey * edge(x, width);
  }

  const float gain = static_cast<float>(shape.gain);
  for (std::size_t i = 0; i < count; ++i) {
    // Screened over the glyph, and held below the ink so the glyph stands out of its halo.
    const float lit = cover[i] + std::min(MostHalo, gain * halo[i]) * (1.0f - cover[i]);
    if (lit <= cover[i]) continue;
    Color out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // NOLINTNEXTLINE(bugprone-incorrect-roundings)
      const int value = static_cast<int>(static_cast<float>(Channel(ink, shift)) * lit + 0.5f);
      out |= static_cast<Color>(std::max(value, Channel(pixels[i], shift))) << shift;
    }
    pixels[i] = out;
  }
}

}  // namespace drellow
