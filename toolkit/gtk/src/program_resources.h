#pragma once
// The program's resource bundle (its stored descriptions and icon), compiled into every
// executable that links this back-end by glib-compile-resources with the C name
// "toolkit_program" and manual registration: the back-end registers it while it runs.

#include <gio/gio.h>

extern "C" {
void toolkit_program_register_resource(void);
void toolkit_program_unregister_resource(void);
}
