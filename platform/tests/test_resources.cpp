// Test resource library: a string table exported as a resource library exports it.
#include "platform/texts/string_table.h"

extern "C" const tvk::ResourceModule* tvk_resource_module()
{
    static const tvk::ResourceModule module("test_resources", {{7, "sept"}, {8, "Point hors du domaine de définition"}});
    return &module;
}
