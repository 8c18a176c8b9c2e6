// page.js - the TILTBLOX page, put together from the modules in page/ when the page is built.
(function () {
  'use strict';
