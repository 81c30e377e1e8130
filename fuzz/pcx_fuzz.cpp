// Fuzzes the PCX reader through the 2D kit: any bytes, drawn with each raster operation, with
// and without a source offset and target, must neither crash nor read past the data.
#include "kit2d/pcx.h"
#include "platform/kit2d.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return open_2d_kit(320, 200, 8, 1); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any read past its end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    machine::pcx::PcxInfo info;
    machine::pcx::check_pcx(bytes.data(), bytes.size(), &info);

    Point offset{3, 2};
    Rect target{-5, -7, 100, 50};
    set_raster_operation(raster_replace);
    draw_pcx_image(bytes.data(), bytes.size(), nullptr, nullptr);
    set_raster_operation(raster_complement);
    draw_pcx_image(bytes.data(), bytes.size(), &offset, &target);
    set_raster_operation(raster_invert);
    draw_pcx_image(bytes.data(), bytes.size(), &offset, nullptr);
    set_raster_operation(raster_replace);
    return 0;
}
