int dummyWindow;
