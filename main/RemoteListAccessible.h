#pragma once
// The remote list as assistive technology sees it: the tree view's own accessible table (names,
// cells, headers, roles), whose selection questions the list answers from its selection marks.
// Qt's table asks the selection model of every selected row whether it is selected, which checks
// it against every selected range: on tens of thousands of alternating runs a screen reader
// would wait minutes for the number of selected rows.

// Makes every TRemoteList answer so; called by its constructor, takes effect once.
void installRemoteListAccessible();
