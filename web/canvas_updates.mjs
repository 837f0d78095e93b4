// For the browser test and the page benchmark: counts the canvas updates of
// every document the page opens from now on (putImageData calls, in
// window.canvasUpdates).
export async function CountCanvasUpdates(page) {
  await page.evaluateOnNewDocument(() => {
    window.canvasUpdates = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.canvasUpdates;
      return put.apply(this, args);
    };
  });
  return page;
}
