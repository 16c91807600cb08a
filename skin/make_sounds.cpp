// Writes the sounds of the built-in skin: "notify.wav", the arrival sound played when the
// desktop sound theme has none (src/ui/arrival_sound.h). A short rising two-note chime,
// 16-bit mono PCM, computed from fixed numbers, so two runs write identical files.
// Usage: kemo_make_sounds <output folder>.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.42;
constexpr double kPeak = 0.55;  // of full scale: audible, never clipping
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;      // seconds
    double frequency;  // Hz
    double decay;      // seconds for the level to fall to 1/e
};

// A bell-like tone: the fundamental with two weaker overtones, a 4 ms attack and an
// exponential decay.
double note_sample(const Note& note, double t) {
    const double local = t - note.start;
    if (local < 0) return 0;
    const double attack = std::min(local / 0.004, 1.0);
    const double level = attack * std::exp(-local / note.decay);
    const double phase = 2 * kPi * note.frequency * local;
    return level * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
}

std::vector<std::int16_t> chime() {
    const Note notes[] = {{0.0, 880.0, 0.07}, {0.11, 1318.51, 0.10}};
    const int count = int(kRate * kSeconds);
    std::vector<double> wave(std::size_t(count), 0.0);
    double loudest = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (const Note& note : notes) v += note_sample(note, t);
        // The last 20 ms fade to silence, so the sound ends without a click.
        const double tail = (kSeconds - t) / 0.02;
        if (tail < 1) v *= std::max(tail, 0.0);
        wave[std::size_t(i)] = v;
        loudest = std::max(loudest, std::abs(v));
    }
    std::vector<std::int16_t> samples;
    samples.reserve(wave.size());
    for (double v : wave) samples.push_back(std::int16_t(std::lround(v / loudest * kPeak * 32767)));
    return samples;
}

void put16(std::string& out, std::uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

// A canonical RIFF/WAVE file: "fmt " (PCM) and "data" chunks, little-endian.
std::string wav_file(const std::vector<std::int16_t>& samples) {
    const std::uint32_t data_bytes = std::uint32_t(samples.size() * 2);
    std::string out;
    out += "RIFF";
    put32(out, 36 + data_bytes);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // bytes per second
    put16(out, 2);          // bytes per frame
    put16(out, 16);         // bits per sample
    out += "data";
    put32(out, data_bytes);
    for (std::int16_t s : samples) put16(out, std::uint16_t(s));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string bytes = wav_file(chime());
    const std::filesystem::path path = folder / "notify.wav";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
