#include "FabriquesService.h"
