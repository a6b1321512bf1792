// Methods of this subsystem are registered here, in the order of the module index.
#include "bindings.h"

void register_sprite(Engine& cls) { (void)cls; }
