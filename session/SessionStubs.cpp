// Calls into the local panel, search bar and download queue, in the form the
// connection code needs now; each grows with its own window code.
#include <QLineEdit>
#include <QListWidget>

#include "Form1.h"


// Closes the server search bar (search).
void TForm1::zamknij_szukanie() {}

// Closes the download-queue editor (download queue).
void TForm1::closeQueueEditor() {}

// Empties the download queue: its three lists (the editor's lists come with the queue editor).
void TForm1::clearDownloadQueue() {
  lista_bufor->clear();
  lista_bufor2->clear();
  lista_bufor3->clear();
}

// Queue add step (download queue).
void TForm1::queueAddStep(int, bool) {}

