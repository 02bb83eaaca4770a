// Category loaders and the all-servers load: placeholders until the server-directory code
// takes their place. Each marks its category's button, as every load does.
#include "AppDialogs.h"
#include "Form1.h"

void TForm1::zaladuj_P() { markCategoryButton(0); }

void TForm1::zaladuj_M() { markCategoryButton(1); }

void TForm1::zaladuj_S() { markCategoryButton(2); }

void TForm1::zaladuj_Pr() { markCategoryButton(3); }

void TForm1::zaladuj_Mu() { markCategoryButton(4); }

void TForm1::zaladuj_U() { markCategoryButton(5); }

void TForm1::zaladuj_Priw() { markCategoryButton(6); }

void TForm1::zaladuj() { markCategoryButton(7); }

void TForm1::pokaz_wszystkieClick() {
  if (Form18) Form18->Button1Click();
}

void TForm18::Button1Click() {
  if (Form1) Form1->markCategoryButton(8);
}
