// The module the program opens for its demo: the emulator, and one function to make it.
#include <QtGlobal>
#include <type_traits>

#include "emulator_service.h"

extern "C" Q_DECL_EXPORT pelikon::emulator::Service* pelikon_gateway_emulator_service(
    pelikon::emulator::Config* config) {
    static_assert(std::is_same_v<decltype(&pelikon_gateway_emulator_service),
                                 pelikon::emulator::ModuleEntry>);
    return pelikon::emulator::makeService(std::move(*config)).release();
}
