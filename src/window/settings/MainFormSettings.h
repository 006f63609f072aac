#pragma once

namespace tarvelin {

class TmainForm;

// Loads the wildcard pattern, the two styles and test mode into the window's controls. The
// pattern is first set to the current folder with "*.*", whatever the registry holds; a key that
// cannot be opened leaves the controls as they are.
void getRegistry(TmainForm& form);

// Stores the four settings from the controls, in the order fileSpec, convertFrom, convertTo,
// testMode. A failed write raises ERegistryException and the values after it are not written;
// a key that cannot be opened is skipped without a word.
void saveRegistry(TmainForm& form);

}  // namespace tarvelin
