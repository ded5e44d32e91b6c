// CIdent: the identity of the selected drive from its IDENTIFY DEVICE data.
#pragma once

#include "ata/cata.h"

class CIdent : public virtual CAta {
public:
};
