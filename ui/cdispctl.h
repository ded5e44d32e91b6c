// CDispCtl: the drawing class of HDVX. It holds no data.
#pragma once

class CDispCtl {
public:
};
