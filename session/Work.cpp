// Work events of the client's data connections; the progress window fills these.
#include "Form1.h"

void TForm1::FTPWorkBegin(TIdComponent*, TWorkMode, std::int64_t) {}
void TForm1::FTPWork(TIdComponent*, TWorkMode, std::int64_t) {}
void TForm1::FTPWorkEnd(TIdComponent*, TWorkMode) {}
