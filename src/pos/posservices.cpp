/*
 * Keeps the program's one set of services, whose members start out empty.
 */
#include "pos/posservices.h"

PosServices& posServices() {
    static PosServices services;
    return services;
}
